#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QString>

// The events that carry a scan to the application's event filter (TMsgReceiver::AppMessage).

// A finished barcode, posted (never sent) to the application object by a scanner. The event owns
// its copy of the text, so the sender may reuse its own buffer at once.
inline constexpr QEvent::Type WM_BARCODE_READY = static_cast<QEvent::Type>(QEvent::User + 234);
static_assert(WM_BARCODE_READY == 1234);

class BarcodeReadyEvent : public QEvent {
public:
    explicit BarcodeReadyEvent(QString barcode)
        : QEvent(WM_BARCODE_READY)
        , barcode_(std::move(barcode)) {}

    const QString& barcode() const { return barcode_; }

private:
    QString barcode_;
};

// Posts `barcode` to the application object, where the application's event filter takes it.
inline void postBarcode(const QString& barcode) {
    QCoreApplication::postEvent(QCoreApplication::instance(), new BarcodeReadyEvent(barcode));
}

// One key event of a keyboard-style scanner read by the raw-input interceptor, posted to the
// application object so that the application's event filter routes it back to the interceptor
// (TftRawInputInterceptor::AppMsgHandler). What it carries is the interceptor's business.
inline constexpr QEvent::Type WM_INPUT = static_cast<QEvent::Type>(QEvent::User + 0xFF);
