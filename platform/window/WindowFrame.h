#pragma once

#include <QObject>
#include <QRect>
#include <functional>
#include <memory>

class QWidget;
class QWindow;

// The frame of a top-level window as a person sees it, in the window's device-independent
// pixels: on Windows the frame the desktop window manager draws
// (DwmGetWindowAttribute(DWMWA_EXTENDED_FRAME_BOUNDS), without the invisible resizing borders
// that GetWindowRect counts; GetWindowRect where there is no DWM, as under Wine); elsewhere what
// the window manager reports (QWindow::frameGeometry).
QRect visibleFrame(const QWindow& window);

// Calls `changed`, from the event loop, each time the window system changes the frame of the
// top-level `window` on its own, for as long as the returned object lives: an X window manager
// may set a window's borders after the geometry change that called for them (a maximised window
// losing its borders), which Qt reports to no widget. Where a frame changes only with the
// window's geometry (Windows), or on another platform of Qt, nothing is ever called.
std::unique_ptr<QObject> watchFrameChanges(const QWidget& window, std::function<void()> changed);
