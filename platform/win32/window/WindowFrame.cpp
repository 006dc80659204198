#include "platform/window/WindowFrame.h"

#include <QWindow>
#include <dwmapi.h>
#include <windows.h>

QRect visibleFrame(const QWindow& window) {
    const auto handle = reinterpret_cast<HWND>(window.winId());
    RECT frame{};
    if (FAILED(
            ::DwmGetWindowAttribute(handle, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame))) &&
        !::GetWindowRect(handle, &frame))
        return window.frameGeometry();
    // The system's rectangle is in physical pixels; Qt's in device-independent ones.
    const qreal ratio = window.devicePixelRatio();
    return QRect(QPoint(qRound(frame.left / ratio), qRound(frame.top / ratio)),
                 QPoint(qRound(frame.right / ratio) - 1, qRound(frame.bottom / ratio) - 1));
}

std::unique_ptr<QObject> watchFrameChanges(const QWidget&, std::function<void()>) {
    // A frame changes only with the window's geometry, which Qt reports.
    return std::make_unique<QObject>();
}
