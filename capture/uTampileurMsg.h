#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <functional>

class TOmniMessageQueue;
class TftRawInputInterceptor;

// The id of a barcode entry in the barcode queue; the entry's text is the barcode.
inline constexpr quint16 MSG_BARCODE = 1124;

// The updater's announcement that it is about to replace the program's files, as it reaches
// the application's event filter: the system's signal (platform/UpdateReadySignal.h) is turned
// into this event, posted to the application object.
inline constexpr QEvent::Type WM_TAMPILEUR_UPDATE_READY =
    static_cast<QEvent::Type>(QEvent::User + 0xC000);

// The application's event filter: it ends the program when the updater says so, routes raw
// input and key events through the keyboard-scanner interceptor, and turns every posted barcode
// into an entry of the barcode queue. One per process, made by the main window; it owns the
// barcode queue.
class TMsgReceiver : public QObject {
    Q_OBJECT

public:
    // `interceptor` is null when no keyboard-style scanner is watched; `showMainWindow` brings
    // the main window back to the front when a captured scanner types.
    TMsgReceiver(TOmniMessageQueue* responseQueue, TftRawInputInterceptor* interceptor,
                 std::function<void()> showMainWindow, QObject* parent);

    // The filter's rule for one event; true when the event is handled and goes no further.
    // Throws std::runtime_error("Error") when the barcode queue is full (the barcode is lost).
    bool AppMessage(QEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The text of the last barcode taken.
    const QString& barCode() const { return FBarCode; }

private:
    TOmniMessageQueue* FResponseQueue;
    TftRawInputInterceptor* interceptor_;
    std::function<void()> showMainWindow_;
    QString FBarCode;
};
