/*
 * Brings a window to the front, and tells whether it or a dialog of its own is there already.
 */
#include "capture/window/ForegroundWindow.h"

#include <QApplication>
#include <QWidget>

bool ForceForegroundWindow(QWidget* window) {
    // Hidden in the notification area counts as minimised.
    if (window->isMinimized() || window->isHidden())
        window->showNormal();
    // Nothing is asked of the window system when the window is already active.
    if (window->isActiveWindow())
        return true;
    window->raise();
    window->activateWindow();
    return window->isActiveWindow();
}

bool isInFront(const QWidget* window) {
    if (!window->isVisible() || window->isMinimized())
        return false;
    // Climbs from the active window through its parents; with no active window the loop does not
    // run.
    for (const QWidget* active = QApplication::activeWindow(); active != nullptr;
         active = active->parentWidget())
        if (active == window)
            return true;
    return false;
}
