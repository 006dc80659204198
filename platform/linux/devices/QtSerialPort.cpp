#include "platform/linux/devices/QtSerialPort.h"

namespace {

SerialPort::Failure failureOf(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return SerialPort::Failure::DeviceNotFound;
    case QSerialPort::PermissionError:
        return SerialPort::Failure::Permission;
    case QSerialPort::OpenError:
        return SerialPort::Failure::AlreadyOpen;
    case QSerialPort::UnsupportedOperationError:
        return SerialPort::Failure::Unsupported;
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        return SerialPort::Failure::Read;
    default:
        return SerialPort::Failure::Other;
    }
}

} // namespace

std::unique_ptr<SerialPort> SerialPort::create() {
    return std::make_unique<QtSerialPort>();
}

QtSerialPort::QtSerialPort() {
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    connect(&port_, &QSerialPort::readyRead, this, &SerialPort::readyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPort::portError);
}

bool QtSerialPort::open(const QString& name) {
    port_.setPortName(name);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
    return true;
}

bool QtSerialPort::isOpen() const {
    return port_.isOpen();
}

void QtSerialPort::close() {
    // Errors of the closing are no one's concern any more.
    port_.blockSignals(true);
    port_.close();
    port_.blockSignals(false);
}

QString QtSerialPort::name() const {
    return port_.portName();
}

QByteArray QtSerialPort::readAll() {
    return port_.readAll();
}

void QtSerialPort::portError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError)
        return;
    // The component's own number: what the log has always shown for it.
    Q_EMIT failed(failureOf(error), static_cast<int>(error), port_.errorString());
}
