#include "uTampileurMsg.h"

#include "BarcodeEvents.h"
#include "OmniMessageQueue.h"
#include "UpdateReadySignal.h"
#include "ftRawInputInterceptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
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
    , FInterceptor(interceptor)
    , FShowMainWindow(std::move(showMainWindow)) {
    FResponseQueue->setParent(this);
    // Every validator of the session listens, whoever sends the signal. Without a session bus
    // there is nobody to send it either.
    QDBusConnection::sessionBus().connect(QString(), QString::fromLatin1(UpdateReadySignal::kPath),
                                          QString::fromLatin1(UpdateReadySignal::kInterface),
                                          QString::fromLatin1(UpdateReadySignal::kMember), this,
                                          SLOT(UpdateReady()));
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
        Handled = FInterceptor != nullptr && FInterceptor->AppMsgHandler(event);
        if (Handled)
            FShowMainWindow();
    } else if (isKeyEvent(event)) {
        Handled = FInterceptor != nullptr && FInterceptor->AppMsgHandler(event);
    } else if (event->type() == WM_BARCODE_READY) {
        Handled = true;
        FBarCode = static_cast<BarcodeReadyEvent*>(event)->barcode();
        if (!FResponseQueue->Enqueue(TOmniMessage{MSG_BARCODE, FBarCode}))
            throw std::runtime_error("Error");
    }
    return Handled;
}

void TMsgReceiver::UpdateReady() {
    QCoreApplication::postEvent(QCoreApplication::instance(),
                                new QEvent(WM_TAMPILEUR_UPDATE_READY));
}
