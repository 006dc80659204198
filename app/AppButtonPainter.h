#pragma once

#include "app/AppButtonRules.h"

#include <QColor>
#include <QFont>
#include <QRegion>
#include <QString>

class QPainter;

// Everything the caption-bar button's face depends on.
struct AppButtonFace {
    int width = 0;
    int height = 0;
    TAppButtonStyle style = absVista; // the effective style
    TAppButtonState state = absNormal;
    TRGBPArray colors;        // the shades in use (active or inactive)
    bool sharpBorder = false; // with an active main window: a dark grey outline
    bool mainFormActive = false;
    QColor buttonShadow; // 3-D edges of the classic style
    QColor buttonHighlight;
    QFont font;
    QColor textColor;
    QString caption;
};

// Paints the whole face into (0, 0)-(width, height), pixel for pixel, without anti-aliasing;
// nothing outside it.
void paintAppButton(QPainter& painter, const AppButtonFace& face);

// The window shape: rounded bottom corners for the Vista style, the plain rectangle otherwise.
QRegion appButtonRegion(TAppButtonStyle style, int w, int h);

// The colour of the dark grey outline a sharp border gets.
inline constexpr std::int32_t kSharpBorderColor = 4210752;
