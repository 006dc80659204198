#include "app/AppButtonPainter.h"

#include "app/AppButtonColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <utility>

namespace {

// Fills the pixels left to right - 1 and top to bottom - 1.
void fill(QPainter& painter, const TRect& rect, const QColor& color) {
    if (rect.Width() > 0 && rect.Height() > 0)
        painter.fillRect(rect.Left, rect.Top, rect.Width(), rect.Height(), color);
}

// A horizontal or vertical line, its end point left out.
void drawLine(QPainter& painter, const Line& line, const QColor& color) {
    const TPoint& a = line.from;
    const TPoint& b = line.to;
    if (a.Y == b.Y) {
        const int first = a.X < b.X ? a.X : b.X + 1;
        const int last = a.X < b.X ? b.X - 1 : a.X;
        fill(painter, {first, a.Y, last + 1, a.Y + 1}, color);
    } else {
        const int first = a.Y < b.Y ? a.Y : b.Y + 1;
        const int last = a.Y < b.Y ? b.Y - 1 : a.Y;
        fill(painter, {a.X, first, a.X + 1, last + 1}, color);
    }
}

// The outline of a rectangle drawn with a pen `penWidth` pixels wide. The pen is centred on
// the rectangle's outermost pixels; an even width puts its extra pixel above and to the left, as
// the platform's pens do. A 2-pixel outline of (1, 1)-(w, h) thus covers the outer two pixels of
// (0, 0)-(w, h).
void drawOutline(QPainter& painter, const TRect& rect, int penWidth, const QColor& color) {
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
    fill(painter, {left, top, rightEnd, topEnd}, color);
    fill(painter, {left, bottom, rightEnd, bottomEnd}, color);
    fill(painter, {left, top, leftEnd, bottomEnd}, color);
    fill(painter, {right, top, rightEnd, bottomEnd}, color);
}

void paintClassic(QPainter& painter, const AppButtonFace& face) {
    const int w = face.width;
    const int h = face.height;
    const bool down = face.state == absDown;
    const int shade = face.state == absHot ? 12 : down ? -12 : 0;
    fill(painter, {0, 0, w, h}, toQColor(face.colors[shade]));
    drawOutline(painter, {0, 0, w, h}, 1, down ? face.buttonHighlight : face.buttonShadow);
    // The lit edges: left from the bottom up, then top from the left.
    const QColor lit = down ? face.buttonShadow : face.buttonHighlight;
    drawLine(painter, {{0, h - 1}, {0, 0}}, lit);
    drawLine(painter, {{0, 0}, {w - 1, 0}}, lit);
}

void paintThemed(QPainter& painter, const AppButtonFace& face) {
    const int w = face.width;
    const int h = face.height;
    for (int y = 0; y < h; ++y)
        drawLine(painter, {{0, y}, {w - 1, y}},
                 toQColor(face.colors[gradientEntry(y, h, face.state)]));
    const QColor darkest = toQColor(face.colors[-25]);
    if (face.state == absDown)
        drawOutline(painter, {1, 1, w, h}, 2, darkest);
    const QColor border =
        face.sharpBorder && face.mainFormActive ? toQColor(kSharpBorderColor) : darkest;
    drawOutline(painter, {0, 0, w, h}, 1, border);
    if (face.style == absVista) {
        for (const Line& stroke : vistaCornerStrokes(w, h))
            drawLine(painter, stroke, border);
    }
}

void paintCaption(QPainter& painter, const AppButtonFace& face) {
    painter.setFont(face.font);
    painter.setPen(face.textColor);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics = painter.fontMetrics();
    const TPoint origin =
        captionOrigin(face.width, face.height, metrics.horizontalAdvance(face.caption),
                      metrics.height(), face.state);
    painter.drawText(origin.X, origin.Y + metrics.ascent(), face.caption);
}

} // namespace

void paintAppButton(QPainter& painter, const AppButtonFace& face) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(0, 0, face.width, face.height, Qt::IntersectClip);
    if (face.style == absClassic)
        paintClassic(painter, face);
    else
        paintThemed(painter, face);
    paintCaption(painter, face);
    painter.restore();
}

QRegion appButtonRegion(TAppButtonStyle style, int w, int h) {
    if (style != absVista)
        return QRegion(0, 0, w, h);
    QPolygon outline;
    for (const TPoint& point : vistaRegionPoints(w, h))
        outline << QPoint(point.X, point.Y);
    return QRegion(outline, Qt::WindingFill);
}
