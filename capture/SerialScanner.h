#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>
#include <chrono>

class ILogWriter;
class IScannerHost;

// A scanner that presents a serial port: the port, read at 9600 baud 8N1 without flow control,
// DTR and RTS off, and the barcodes it sends.
//
// One burst of bytes is one barcode: bytes that follow each other with no pause longer than
// kBurstPause, since the system may hand one scan over in several reads. Each burst is trimmed
// (TrimSerialBarcode), the main window is brought to the front and the barcode is posted
// (postBarcode), even when empty. Port errors are logged, nothing is reopened; a port that can
// no longer be read (its device is gone) is closed, and a burst that this cuts short dropped.
// Runs on the main thread.
class TSerialScanner : public QObject {
    Q_OBJECT

public:
    // The longest pause between two bytes of one scan.
    static constexpr std::chrono::milliseconds kBurstPause{20};

    TSerialScanner(IScannerHost& host, ILogWriter& log, QObject* owner = nullptr);

    // Opens `port` ("/dev/ttyACM0"); failures go to ComPortException.
    void Open(const QString& port);
    bool Connected() const;
    // Closes the port, ignoring errors.
    void Close();

    QSerialPort& ComPort() { return FComPort; }
    // The last barcode received.
    const QString& Barcode() const { return FBarcode; }

    // One burst of received bytes, each byte the character of the same code.
    void ComPortRxChar(const QByteArray& received);
    // A port error: "<WinError> - <ComportMessage> - <WinMessage>" at debug level.
    void ComPortException(int WinError, const QString& ComportMessage, const QString& WinMessage);

private:
    void readBurst();
    void portError(QSerialPort::SerialPortError error);

    IScannerHost& FHost;
    ILogWriter& FLog;
    QSerialPort FComPort;
    QTimer FBurstEnd;
    QByteArray FBurst;
    QString FBarcode;
    // The port could not be read any more; it is being closed.
    bool FPortLost = false;
};
