#pragma once

#include "capture/rules/SerialScanFramer.h"
#include "platform/devices/SerialPort.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class ILogWriter;
class ScannerHost;

// A scanner that presents a serial port: the port, read at 9600 baud 8N1 without flow control,
// DTR and RTS off, and the barcodes it sends.
//
// The bytes received are cut into scans (SerialScanFramer): a scan ends with its CR LF or with a
// pause longer than kBurstPause, since the system may hand one scan over in several reads. Each
// scan is trimmed (TrimSerialBarcode), the main window is brought to the front and the barcode is
// posted (postBarcode), even when empty. A line too long to be a scan is dropped and logged.
// Port errors are logged, nothing is reopened; a port that can no longer be read (its device is
// gone) is closed, and a scan that this cuts short dropped. Runs on the main thread.
class SerialScanner : public QObject {
    Q_OBJECT

public:
    // The longest pause between two bytes of one scan.
    static constexpr std::chrono::milliseconds kBurstPause{20};

    SerialScanner(ScannerHost& host, ILogWriter& log, QObject* owner = nullptr);

    // Opens `port` ("COM5", "/dev/ttyACM0"); failures go to ComPortException.
    void Open(const QString& port);
    bool Connected() const;
    // Closes the port, ignoring errors.
    void Close();

    SerialPort& ComPort() { return *comPort_; }
    // The last barcode received.
    const QString& barcode() const { return FBarcode; }

    // One scan's bytes, each byte the character of the same code.
    void ComPortRxChar(const QByteArray& received);
    // A port error: "<WinError> - <ComportMessage> - <WinMessage>" at debug level.
    void ComPortException(int WinError, const QString& ComportMessage, const QString& WinMessage);

private:
    void deliver(const SerialScanFramer::Framed& framed);
    void portError(SerialPort::Failure failure, int code, const QString& message);

    ScannerHost& host_;
    ILogWriter& log_;
    std::unique_ptr<SerialPort> comPort_;
    QTimer burstEnd_;
    SerialScanFramer framer_;
    QString FBarcode;
    // The port could not be read any more; it is being closed.
    bool portLost_ = false;
};
