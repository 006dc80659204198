#include "SerialScanner.h"

#include "BarcodeEvents.h"
#include "ExceptionLog.h"
#include "Log.h"
#include "ScannerHost.h"
#include "SerialBarcode.h"

namespace {

// The port component's words for each kind of failure.
QString portMessage(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("Unable to open com port: device not found");
    case QSerialPort::PermissionError:
        return QStringLiteral("Unable to open com port: access denied or port in use");
    case QSerialPort::OpenError:
        return QStringLiteral("Unable to open com port: already open");
    case QSerialPort::WriteError:
        return QStringLiteral("Write error");
    case QSerialPort::ReadError:
        return QStringLiteral("Read error");
    case QSerialPort::ResourceError:
        return QStringLiteral("Port unavailable");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("Unable to set com state");
    case QSerialPort::TimeoutError:
        return QStringLiteral("Timeout");
    case QSerialPort::NotOpenError:
        return QStringLiteral("Port not open");
    case QSerialPort::NoError:
    case QSerialPort::UnknownError:
        break;
    }
    return QStringLiteral("Port error");
}

} // namespace

TSerialScanner::TSerialScanner(IScannerHost& host, ILogWriter& log, QObject* owner)
    : QObject(owner)
    , FHost(host)
    , FLog(log) {
    FComPort.setPortName(QStringLiteral("COM1"));
    FComPort.setBaudRate(QSerialPort::Baud9600);
    FComPort.setDataBits(QSerialPort::Data8);
    FComPort.setParity(QSerialPort::NoParity);
    FComPort.setStopBits(QSerialPort::OneStop);
    FComPort.setFlowControl(QSerialPort::NoFlowControl);
    FBurstEnd.setSingleShot(true);
    FBurstEnd.setInterval(kBurstPause);
    connect(&FComPort, &QSerialPort::readyRead, this, [this] {
        deliver(FFramer.received(FComPort.readAll()));
        if (FFramer.pending())
            FBurstEnd.start();
        else
            FBurstEnd.stop();
    });
    connect(&FBurstEnd, &QTimer::timeout, this, [this] { deliver(FFramer.pause()); });
    connect(&FComPort, &QSerialPort::errorOccurred, this, &TSerialScanner::portError);
}

void TSerialScanner::Open(const QString& port) {
    FPortLost = false;
    FComPort.setPortName(port);
    if (!FComPort.open(QIODevice::ReadWrite))
        return;
    FComPort.setDataTerminalReady(false);
    FComPort.setRequestToSend(false);
}

bool TSerialScanner::Connected() const {
    return FComPort.isOpen();
}

void TSerialScanner::Close() {
    FBurstEnd.stop();
    // Errors of the closing are no one's concern any more.
    FComPort.blockSignals(true);
    FComPort.close();
    FComPort.blockSignals(false);
}

void TSerialScanner::deliver(const SerialScanFramer::Framed& framed) {
    for (const qsizetype length : framed.droppedLines)
        FLog.Debug(QStringLiteral("%1 bytes without a pause or line end from %2 dropped: no scan "
                                  "is that long")
                       .arg(length)
                       .arg(FComPort.portName()),
                   ExceptionLog::kTag);
    for (const QByteArray& scan : framed.scans)
        ComPortRxChar(scan);
}

void TSerialScanner::ComPortRxChar(const QByteArray& received) {
    FBarcode = TrimSerialBarcode(QString::fromLatin1(received));
    if (FHost.IsIconic())
        FHost.HideTrayIcon();
    FHost.ForceForegroundWindow();
    postBarcode(FBarcode);
}

void TSerialScanner::portError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError)
        return;
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
        // The port cannot be read any more: its device went away (the scanner was unplugged).
        // What it sent of a scan it could not finish is no barcode. The port would report the
        // same failure again at every turn of the event loop, so it is reported once and
        // closed, once the port's own handling of the failure has returned.
        FBurstEnd.stop();
        FFramer = SerialScanFramer();
        if (FPortLost)
            return;
        FPortLost = true;
        QMetaObject::invokeMethod(this, &TSerialScanner::Close, Qt::QueuedConnection);
    }
    ComPortException(static_cast<int>(error), portMessage(error), FComPort.errorString());
}

void TSerialScanner::ComPortException(int WinError, const QString& ComportMessage,
                                      const QString& WinMessage) {
    FLog.Debug(QString::number(WinError) + QStringLiteral(" - ") + ComportMessage +
                   QStringLiteral(" - ") + WinMessage,
               ExceptionLog::kTag);
}
