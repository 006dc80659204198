#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class ComPortLookup;
class ILogWriter;
class ScannerHost;
class SerialScanner;
class TftRawInputInterceptor;

// The one-time choice, while the main window is created, between the serial scanner and the
// keyboard-style scanners.
//
// run() looks for a known serial scanner's port (SerialScannerIds, in order, the first entry
// with a port wins) and opens it; when none is found it creates the raw-input interceptor,
// owned by the main window, and captures every keyboard-style scanner of HidScannerIds. Exactly
// one path is set up per run, the serial one whenever a port was found, whether or not it
// opened. run() throws what the interceptor's creation throws; the caller's guard then logs it
// and calls releaseComPort(). Everything runs on the main thread.
class ScannerSelection : public QObject {
    Q_OBJECT

public:
    // Where the selection finds its devices; the system's unless given.
    struct Devices {
        // The serial-port lookup, reporting ports it may not open to the log; null when the
        // device layer cannot be used.
        std::function<std::unique_ptr<ComPortLookup>(ILogWriter& log)> openLookup;
        // A new interceptor owned by the given main window, logging to `log`.
        std::function<TftRawInputInterceptor*(QObject* mainWindow, ILogWriter& log)> newInterceptor;
    };

    // `mainWindow` owns the selection, the serial port and the interceptor; `host` is its
    // part in receiving a serial barcode. The serial port object is made at once, as the main
    // window's component.
    ScannerSelection(QObject* mainWindow, ScannerHost& host, ILogWriter& log,
                     Devices devices = systemDevices());

    void run();

    // Closes the serial port when it is open, ignoring errors, and releases it: the main window
    // has no serial port from then on (its closing, and its creation guard after a failure).
    void releaseComPort();

    // A serial scanner's port was found at creation.
    bool IsDeviceIntercepted() const { return FDeviceIntercepted; }
    // The port name of the last lookup, empty when it found none.
    const QString& CurrentCOMPort() const { return currentComPort_; }
    // The serial scanner, null once released.
    SerialScanner* ComPort() const { return comPort_; }
    // The raw-input interceptor, null when the serial path was chosen or before run().
    TftRawInputInterceptor* Interceptor() const { return FInputInterceptor; }

    static Devices systemDevices();

private:
    QObject* mainWindow_;
    ScannerHost& host_;
    ILogWriter& log_;
    Devices devices_;
    bool FDeviceIntercepted = false;
    QString currentComPort_;
    SerialScanner* comPort_ = nullptr;
    TftRawInputInterceptor* FInputInterceptor = nullptr;
};
