/*
 * Paints the widget from two stored colours; each setter schedules a repaint.
 */
#include "app/TGradient.h"

#include "app/TampileurLook.h"

#include <QLinearGradient>
#include <QPainter>

TGradient::TGradient(QWidget* parent)
    : QWidget(parent) {
    // Qt no longer erases the background first, so paintEvent must cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGradient::setColorBegin(TColor color) {
    colorBegin_ = color;
    update();
}

void TGradient::setColorEnd(TColor color) {
    colorEnd_ = color;
    update();
}

void TGradient::paintEvent(QPaintEvent*) {
    // Rebuilt at each paint to follow the current height.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, TampileurLook::toQColor(colorBegin_));
    gradient.setColorAt(1, TampileurLook::toQColor(colorEnd_));
    QPainter painter(this);
    painter.fillRect(rect(), gradient);
}
