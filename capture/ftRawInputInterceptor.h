#pragma once

#include <QObject>

class QEvent;

// Tells the keystrokes of keyboard-style scanners apart from those of the other keyboards and
// assembles them into barcodes.
class TftRawInputInterceptor : public QObject {
    Q_OBJECT

public:
    explicit TftRawInputInterceptor(QObject* owner);

    // The routing rule the application's event filter applies to raw-input events (WM_INPUT)
    // and to the program's own key events; true when the event is handled and must not be
    // delivered further.
    bool AppMsgHandler(QEvent* event);

    // Empties the barcode buffers; the assembly index is left as it is.
    void ClearBarCode();
};
