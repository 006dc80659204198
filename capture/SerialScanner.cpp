#include "capture/SerialScanner.h"

#include "capture/BarcodeEvents.h"
#include "capture/ScannerHost.h"
#include "capture/rules/SerialBarcode.h"
#include "common/ExceptionLog.h"
#include "common/Log.h"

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

SerialScanner::SerialScanner(ScannerHost& host, ILogWriter& log, QObject* owner)
    : QObject(owner)
    , host_(host)
    , log_(log) {
    comPort_.setPortName(QStringLiteral("COM1"));
    comPort_.setBaudRate(QSerialPort::Baud9600);
    comPort_.setDataBits(QSerialPort::Data8);
    comPort_.setParity(QSerialPort::NoParity);
    comPort_.setStopBits(QSerialPort::OneStop);
    comPort_.setFlowControl(QSerialPort::NoFlowControl);
    burstEnd_.setSingleShot(true);
    burstEnd_.setInterval(kBurstPause);
    connect(&comPort_, &QSerialPort::readyRead, this, [this] {
        deliver(framer_.received(comPort_.readAll()));
        if (framer_.pending())
            burstEnd_.start();
        else
            burstEnd_.stop();
    });
    connect(&burstEnd_, &QTimer::timeout, this, [this] { deliver(framer_.pause()); });
    connect(&comPort_, &QSerialPort::errorOccurred, this, &SerialScanner::portError);
}

void SerialScanner::Open(const QString& port) {
    portLost_ = false;
    comPort_.setPortName(port);
    if (!comPort_.open(QIODevice::ReadWrite))
        return;
    comPort_.setDataTerminalReady(false);
    comPort_.setRequestToSend(false);
}

bool SerialScanner::Connected() const {
    return comPort_.isOpen();
}

void SerialScanner::Close() {
    burstEnd_.stop();
    // Errors of the closing are no one's concern any more.
    comPort_.blockSignals(true);
    comPort_.close();
    comPort_.blockSignals(false);
}

void SerialScanner::deliver(const SerialScanFramer::Framed& framed) {
    for (const qsizetype length : framed.droppedLines)
        log_.Debug(QStringLiteral("%1 bytes without a pause or line end from %2 dropped: no scan "
                                  "is that long")
                       .arg(length)
                       .arg(comPort_.portName()),
                   ExceptionLog::kTag);
    for (const QByteArray& scan : framed.scans)
        ComPortRxChar(scan);
}

void SerialScanner::ComPortRxChar(const QByteArray& received) {
    FBarcode = TrimSerialBarcode(QString::fromLatin1(received));
    if (host_.isIconic())
        host_.hideTrayIcon();
    host_.forceForegroundWindow();
    postBarcode(FBarcode);
}

void SerialScanner::portError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError)
        return;
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
        // The port cannot be read any more: its device went away (the scanner was unplugged).
        // What it sent of a scan it could not finish is no barcode. The port would report the
        // same failure again at every turn of the event loop, so it is reported once and
        // closed, once the port's own handling of the failure has returned.
        burstEnd_.stop();
        framer_ = SerialScanFramer();
        if (portLost_)
            return;
        portLost_ = true;
        QMetaObject::invokeMethod(this, &SerialScanner::Close, Qt::QueuedConnection);
    }
    ComPortException(static_cast<int>(error), portMessage(error), comPort_.errorString());
}

void SerialScanner::ComPortException(int WinError, const QString& ComportMessage,
                                     const QString& WinMessage) {
    log_.Debug(QString::number(WinError) + QStringLiteral(" - ") + ComportMessage +
                   QStringLiteral(" - ") + WinMessage,
               ExceptionLog::kTag);
}
