#include "platform/window/WindowFrame.h"

#include "platform/linux/window/XcbAtom.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

namespace {

// Sees the X events before Qt does: a change of the window's _NET_FRAME_EXTENTS, which the
// window manager sets.
class FrameExtentsWatcher : public QObject, public QAbstractNativeEventFilter {
public:
    FrameExtentsWatcher(const QWidget& window, xcb_atom_t frameExtents,
                        std::function<void()> changed)
        : window_(window)
        , frameExtents_(frameExtents)
        , changed_(std::move(changed)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FrameExtentsWatcher() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    FrameExtentsWatcher(const FrameExtentsWatcher&) = delete;
    FrameExtentsWatcher& operator=(const FrameExtentsWatcher&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->atom == frameExtents_ && window_.testAttribute(Qt::WA_WState_Created) &&
            property->window == static_cast<xcb_window_t>(window_.winId()))
            // After Qt has taken the new frame from the event.
            QMetaObject::invokeMethod(this, changed_, Qt::QueuedConnection);
        return false;
    }

private:
    const QWidget& window_;
    xcb_atom_t frameExtents_;
    std::function<void()> changed_;
};

} // namespace

QRect visibleFrame(const QWindow& window) {
    return window.frameGeometry();
}

std::unique_ptr<QObject> watchFrameChanges(const QWidget& window, std::function<void()> changed) {
    // Only X's own platform: others (offscreen) may offer the X interface without a server.
    const auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return std::make_unique<QObject>();
    const xcb_atom_t frameExtents = internAtom(x11->connection(), "_NET_FRAME_EXTENTS");
    if (frameExtents == XCB_ATOM_NONE)
        return std::make_unique<QObject>();
    return std::make_unique<FrameExtentsWatcher>(window, frameExtents, std::move(changed));
}
