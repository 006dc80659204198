#pragma once

class QWidget;

// Restores `window` when it is minimised or hidden (sent to the notification area) and brings it
// to the front: raised above the other windows and made the active one. True when it is the
// active window afterwards (the window system may take a moment to grant the activation, or
// refuse it).
bool ForceForegroundWindow(QWidget* window);

// `window` is shown, not minimised, and the active window is it or one of its own (a dialog it
// opened): bringing the application to the front would change nothing. Asks nothing of the
// window system, so it may be asked for every key of a scan.
bool isInFront(const QWidget* window);
