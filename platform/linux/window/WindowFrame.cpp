#include "platform/window/WindowFrame.h"

#include <QWindow>

QRect visibleFrame(const QWindow& window) {
    return window.frameGeometry();
}
