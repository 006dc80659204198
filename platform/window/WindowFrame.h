#pragma once

#include <QRect>

class QWindow;

// The frame of a top-level window as a person sees it, in the window's device-independent
// pixels: on Windows the frame the desktop window manager draws
// (DwmGetWindowAttribute(DWMWA_EXTENDED_FRAME_BOUNDS), without the invisible resizing borders
// that GetWindowRect counts; GetWindowRect where there is no DWM, as under Wine); elsewhere what
// the window manager reports (QWindow::frameGeometry).
QRect visibleFrame(const QWindow& window);
