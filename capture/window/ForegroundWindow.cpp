#include "ForegroundWindow.h"

#include <QWidget>

bool ForceForegroundWindow(QWidget* window) {
    // Hidden in the notification area counts as minimised.
    if (window->isMinimized() || window->isHidden())
        window->showNormal();
    if (window->isActiveWindow())
        return true;
    window->raise();
    window->activateWindow();
    return window->isActiveWindow();
}
