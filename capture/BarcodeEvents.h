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

// What a keyboard reports for one key event, in the shape of the raw-input keyboard record.
struct RawKeyboardInput {
    // Key flags: a key-up, and the prefixes a PC keyboard sends before some keys' scan codes.
    static constexpr quint16 RI_KEY_MAKE = 0;
    static constexpr quint16 RI_KEY_BREAK = 1;
    static constexpr quint16 RI_KEY_E0 = 2;
    static constexpr quint16 RI_KEY_E1 = 4;

    quintptr hDevice = 0; // the keyboard's device handle
    quint16 MakeCode = 0; // the key's code on that keyboard (its evdev code)
    quint16 Flags = RI_KEY_MAKE;
    bool repeat = false; // a key-down repeated while the key is held
};

class RawInputEvent : public QEvent {
public:
    explicit RawInputEvent(const RawKeyboardInput& input)
        : QEvent(WM_INPUT)
        , input_(input) {}

    const RawKeyboardInput& input() const { return input_; }

private:
    RawKeyboardInput input_;
};
