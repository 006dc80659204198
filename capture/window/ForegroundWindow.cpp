#include "ForegroundWindow.h"

#include <QWidget>

bool ForceForegroundWindow(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    if (window->isActiveWindow())
        return true;
    window->raise();
    window->activateWindow();
    return window->isActiveWindow();
}
