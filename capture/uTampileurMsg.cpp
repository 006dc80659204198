/*
 * Sorts the application's events: eventFilter hands each one to AppMessage, whose result tells Qt
 * whether to stop delivery. A barcode event ends in FResponseQueue and FBarCode. The update signal
 * comes back through this same filter, as an event the constructor's listener posts to the
 * application object, so the filter must be installed there.
 */
#include "capture/uTampileurMsg.h"

#include "capture/BarcodeEvents.h"
#include "capture/OmniMessageQueue.h"
#include "capture/ftRawInputInterceptor.h"
#include "platform/UpdateReadySignal.h"

#include <QCoreApplication>
#include <stdexcept>

namespace {

bool isKeyEvent(const QEvent* event) {
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
           event->type() == QEvent::ShortcutOverride;
}

} // namespace

TMsgReceiver::TMsgReceiver(TOmniMessageQueue* responseQueue, TftRawInputInterceptor* interceptor,
                           std::function<void()> showMainWindow, QObject* parent)
    : QObject(parent)
    , FResponseQueue(responseQueue)
    , interceptor_(interceptor)
    , showMainWindow_(std::move(showMainWindow)) {
    FResponseQueue->setParent(this);
    // Every validator of the session listens, whoever sends the signal, for as long as this
    // filter lives.
    listenForUpdateReady([] {
        // Posting leaves the exit to the event loop, which AppMessage ends when the event arrives.
        QCoreApplication::postEvent(QCoreApplication::instance(),
                                    new QEvent(WM_TAMPILEUR_UPDATE_READY));
    })
        .release()
        ->setParent(this);
}

bool TMsgReceiver::eventFilter(QObject*, QEvent* event) {
    return AppMessage(event);
}

bool TMsgReceiver::AppMessage(QEvent* event) {
    bool Handled = false;
    if (event->type() == WM_TAMPILEUR_UPDATE_READY) {
        // The updater is about to replace our files: end now, without asking.
        QCoreApplication::exit(0);
    } else if (event->type() == WM_INPUT) {
        // Raw input the interceptor does not claim goes on to Qt and leaves the window where it
        // is; so does all input when the interceptor is null.
        Handled = interceptor_ != nullptr && interceptor_->AppMsgHandler(event);
        if (Handled)
            showMainWindow_();
    } else if (isKeyEvent(event)) {
        Handled = interceptor_ != nullptr && interceptor_->AppMsgHandler(event);
    } else if (event->type() == WM_BARCODE_READY) {
        Handled = true;
        // Stored before queueing, so barCode() gives this barcode even when the full queue makes
        // the next step throw.
        FBarCode = static_cast<BarcodeReadyEvent*>(event)->barcode();
        if (!FResponseQueue->enqueue(TOmniMessage{MSG_BARCODE, FBarCode}))
            throw std::runtime_error("Error");
    }
    return Handled;
}
