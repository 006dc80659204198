#include "AppButtonPainter.h"

#include "AppButtonColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <utility>

namespace {

// Fills the pixels left to right - 1 and top to bottom - 1.
void Fill(QPainter& painter, const TRect& rect, const QColor& color) {
    if (rect.Width() > 0 && rect.Height() > 0)
        painter.fillRect(rect.Left, rect.Top, rect.Width(), rect.Height(), color);
}

// A horizontal or vertical line, its end point left out.
void DrawLine(QPainter& painter, const TLine& line, const QColor& color) {
    const TPoint& a = line.From;
    const TPoint& b = line.To;
    if (a.Y == b.Y) {
        const int first = a.X < b.X ? a.X : b.X + 1;
        const int last = a.X < b.X ? b.X - 1 : a.X;
        Fill(painter, {first, a.Y, last + 1, a.Y + 1}, color);
    } else {
        const int first = a.Y < b.Y ? a.Y : b.Y + 1;
        const int last = a.Y < b.Y ? b.Y - 1 : a.Y;
        Fill(painter, {a.X, first, a.X + 1, last + 1}, color);
    }
}

// The outline of a rectangle drawn with a pen `penWidth` pixels wide. The pen is centred on
// the rectangle's outermost pixels; an even width puts its extra pixel above and to the left, as
// the platform's pens do. A 2-pixel outline of (1, 1)-(w, h) thus covers the outer two pixels of
// (0, 0)-(w, h).
void DrawOutline(QPainter& painter, const TRect& rect, int penWidth, const QColor& color) {
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const auto band = [penWidth](int centre) {
        const int first = centre - penWidth / 2;
        return std::pair{first, first + penWidth};
    };
    const auto [left, leftEnd] = band(rect.Left);
    const auto [right, rightEnd] = band(rect.Right - 1);
    const auto [top, topEnd] = band(rect.Top);
    const auto [bottom, bottomEnd] = band(rect.Bottom - 1);
    Fill(painter, {left, top, rightEnd, topEnd}, color);
    Fill(painter, {left, bottom, rightEnd, bottomEnd}, color);
    Fill(painter, {left, top, leftEnd, bottomEnd}, color);
    Fill(painter, {right, top, rightEnd, bottomEnd}, color);
}

void PaintClassic(QPainter& painter, const TAppButtonFace& face) {
    const int w = face.Width;
    const int h = face.Height;
    const bool down = face.State == absDown;
    const int shade = face.State == absHot ? 12 : down ? -12 : 0;
    Fill(painter, {0, 0, w, h}, ToQColor(face.Colors[shade]));
    DrawOutline(painter, {0, 0, w, h}, 1, down ? face.ButtonHighlight : face.ButtonShadow);
    // The lit edges: left from the bottom up, then top from the left.
    const QColor lit = down ? face.ButtonShadow : face.ButtonHighlight;
    DrawLine(painter, {{0, h - 1}, {0, 0}}, lit);
    DrawLine(painter, {{0, 0}, {w - 1, 0}}, lit);
}

void PaintThemed(QPainter& painter, const TAppButtonFace& face) {
    const int w = face.Width;
    const int h = face.Height;
    for (int y = 0; y < h; ++y)
        DrawLine(painter, {{0, y}, {w - 1, y}},
                 ToQColor(face.Colors[GradientEntry(y, h, face.State)]));
    const QColor darkest = ToQColor(face.Colors[-25]);
    if (face.State == absDown)
        DrawOutline(painter, {1, 1, w, h}, 2, darkest);
    const QColor border =
        face.SharpBorder && face.MainFormActive ? ToQColor(kSharpBorderColor) : darkest;
    DrawOutline(painter, {0, 0, w, h}, 1, border);
    if (face.Style == absVista) {
        for (const TLine& stroke : VistaCornerStrokes(w, h))
            DrawLine(painter, stroke, border);
    }
}

void PaintCaption(QPainter& painter, const TAppButtonFace& face) {
    painter.setFont(face.Font);
    painter.setPen(face.TextColor);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics = painter.fontMetrics();
    const TPoint origin =
        CaptionOrigin(face.Width, face.Height, metrics.horizontalAdvance(face.Caption),
                      metrics.height(), face.State);
    painter.drawText(origin.X, origin.Y + metrics.ascent(), face.Caption);
}

} // namespace

void PaintAppButton(QPainter& painter, const TAppButtonFace& face) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(0, 0, face.Width, face.Height, Qt::IntersectClip);
    if (face.Style == absClassic)
        PaintClassic(painter, face);
    else
        PaintThemed(painter, face);
    PaintCaption(painter, face);
    painter.restore();
}

QRegion AppButtonRegion(TAppButtonStyle style, int w, int h) {
    if (style != absVista)
        return QRegion(0, 0, w, h);
    QPolygon outline;
    for (const TPoint& point : VistaRegionPoints(w, h))
        outline << QPoint(point.X, point.Y);
    return QRegion(outline, Qt::WindingFill);
}
