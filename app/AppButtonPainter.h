#pragma once

#include "AppButtonRules.h"

#include <QColor>
#include <QFont>
#include <QRegion>
#include <QString>

class QPainter;

// Everything the caption-bar button's face depends on.
struct TAppButtonFace {
    int Width = 0;
    int Height = 0;
    TAppButtonStyle Style = absVista; // the effective style
    TAppButtonState State = absNormal;
    TRGBPArray Colors;        // the shades in use (active or inactive)
    bool SharpBorder = false; // with an active main window: a dark grey outline
    bool MainFormActive = false;
    QColor ButtonShadow; // 3-D edges of the classic style
    QColor ButtonHighlight;
    QFont Font;
    QColor TextColor;
    QString Caption;
};

// Paints the whole face into (0, 0)-(Width, Height), pixel for pixel, without anti-aliasing;
// nothing outside it.
void PaintAppButton(QPainter& painter, const TAppButtonFace& face);

// The window shape: rounded bottom corners for the Vista style, the plain rectangle otherwise.
QRegion AppButtonRegion(TAppButtonStyle style, int w, int h);

// The colour of the dark grey outline a sharp border gets.
inline constexpr std::int32_t kSharpBorderColor = 4210752;
