#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What a person sees and does on the test's X display (DISPLAY), through xdotool and xprop, as
// the window manager and the other programs of the display see it too. Windows are X window
// ids in decimal. Waits poll with a generous bound: the machine may be loaded.
namespace XDisplay {

inline constexpr int kWaitMs = 120000;

// Polls `done` until it holds; false when it still does not after `timeoutMs`.
bool waitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs);

// The mapped windows of process `pid`; those of class `windowClass` when given.
QStringList visibleWindows(qint64 pid, const QString& windowClass = {});
// The process's mapped window whose inside (without the window manager's frame) is `size`;
// empty when none is.
QString visibleWindowSized(qint64 pid, const QSize& size);
// The visible window of `pid` titled exactly `title`, waited for; empty when none came.
QString waitForWindowTitled(qint64 pid, const QString& title);

// The inside of the window (without the window manager's frame), in screen coordinates.
QRect geometry(const QString& window);
// A text property of the window as xprop shows it ("" for an empty one, the quotes taken
// off), or none when the window does not have it.
std::optional<QString> textProperty(const QString& window, const QString& name);

// Activates the window, then types `keys` (xdotool's names: "alt+F4", "Escape") on the
// keyboard, where the window manager sees them too.
void activateAndType(const QString& window, const QString& keys);
// Moves the pointer to the screen point and clicks the left button.
void clickAt(const QPoint& point);

} // namespace XDisplay
