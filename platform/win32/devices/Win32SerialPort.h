#pragma once

#include "platform/devices/SerialPort.h"
#include "platform/win32/Handle.h"

#include <QByteArray>
#include <atomic>
#include <mutex>
#include <thread>

// The serial port through the Win32 communications functions: opened for reading and writing
// (a port is exclusive), read by a thread of its own with timed reads, which hands the bytes
// to the port's thread.
class Win32SerialPort final : public SerialPort {
    Q_OBJECT

public:
    Win32SerialPort() = default;
    ~Win32SerialPort() override;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    bool open(const QString& name) override;
    bool isOpen() const override;
    void close() override;
    QString name() const override;
    QByteArray readAll() override;

private:
    // The reader thread's loop, until stop_ is set or the port fails.
    void readUntilStopped();
    void fail(Failure failure, unsigned long code);

    QString name_;
    Handle port_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex receivedLock_;
    QByteArray received_;
};
