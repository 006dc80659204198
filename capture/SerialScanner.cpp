#include "capture/SerialScanner.h"

#include "capture/BarcodeEvents.h"
#include "capture/ScannerHost.h"
#include "capture/rules/SerialBarcode.h"
#include "common/ExceptionLog.h"
#include "common/Log.h"

namespace {

// The port component's words for each kind of failure.
QString portMessage(SerialPort::Failure failure) {
    switch (failure) {
    case SerialPort::Failure::DeviceNotFound:
        return QStringLiteral("Unable to open com port: device not found");
    case SerialPort::Failure::Permission:
        return QStringLiteral("Unable to open com port: access denied or port in use");
    case SerialPort::Failure::AlreadyOpen:
        return QStringLiteral("Unable to open com port: already open");
    case SerialPort::Failure::Unsupported:
        return QStringLiteral("Unable to set com state");
    case SerialPort::Failure::Read:
        return QStringLiteral("Read error");
    case SerialPort::Failure::Other:
        break;
    }
    return QStringLiteral("Port error");
}

} // namespace

SerialScanner::SerialScanner(ScannerHost& host, ILogWriter& log, QObject* owner)
    : QObject(owner)
    , host_(host)
    , log_(log)
    , comPort_(SerialPort::create()) {
    burstEnd_.setSingleShot(true);
    burstEnd_.setInterval(kBurstPause);
    connect(comPort_.get(), &SerialPort::readyRead, this, [this] {
        deliver(framer_.received(comPort_->readAll()));
        if (framer_.pending())
            burstEnd_.start();
        else
            burstEnd_.stop();
    });
    connect(&burstEnd_, &QTimer::timeout, this, [this] { deliver(framer_.pause()); });
    connect(comPort_.get(), &SerialPort::failed, this, &SerialScanner::portError);
}

void SerialScanner::Open(const QString& port) {
    portLost_ = false;
    comPort_->open(port);
}

bool SerialScanner::Connected() const {
    return comPort_->isOpen();
}

void SerialScanner::Close() {
    burstEnd_.stop();
    comPort_->close();
}

void SerialScanner::deliver(const SerialScanFramer::Framed& framed) {
    for (const qsizetype length : framed.droppedLines)
        log_.Debug(QStringLiteral("%1 bytes without a pause or line end from %2 dropped: no scan "
                                  "is that long")
                       .arg(length)
                       .arg(comPort_->name()),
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

void SerialScanner::portError(SerialPort::Failure failure, int code, const QString& message) {
    if (failure == SerialPort::Failure::Read) {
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
    ComPortException(code, portMessage(failure), message);
}

void SerialScanner::ComPortException(int WinError, const QString& ComportMessage,
                                     const QString& WinMessage) {
    log_.Debug(QString::number(WinError) + QStringLiteral(" - ") + ComportMessage +
                   QStringLiteral(" - ") + WinMessage,
               ExceptionLog::kTag);
}
