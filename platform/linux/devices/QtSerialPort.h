#pragma once

#include "platform/devices/SerialPort.h"

#include <QSerialPort>

// The serial port through Qt Serial Port.
class QtSerialPort final : public SerialPort {
    Q_OBJECT

public:
    QtSerialPort();

    bool open(const QString& name) override;
    bool isOpen() const override;
    void close() override;
    QString name() const override;
    QByteArray readAll() override;

private:
    void portError(QSerialPort::SerialPortError error);

    QSerialPort port_;
};
