#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

// A serial port as a scanner uses it: 9600 baud, 8 data bits, no parity, one stop bit, no flow
// control, DTR and RTS off; only read. It lives on the thread that made it, which runs an event
// loop, and reports there.
class SerialPort : public QObject {
    Q_OBJECT

public:
    // What went wrong, in the port component's own kinds.
    enum class Failure {
        DeviceNotFound, // no such port
        Permission,     // access denied, or another program holds the port
        AlreadyOpen,
        Unsupported, // the port refused the line settings
        Read,        // the port cannot be read any more (its device is gone)
        Other,
    };
    Q_ENUM(Failure)

    // The system's serial port.
    static std::unique_ptr<SerialPort> create();

    // Opens the port `name` ("COM5", "/dev/ttyACM0") with the settings above; false when it
    // cannot, after failed() was emitted.
    virtual bool open(const QString& name) = 0;
    virtual bool isOpen() const = 0;
    // Closes the port, if open; nothing is emitted for it or after it.
    virtual void close() = 0;
    // The name given to open().
    virtual QString name() const = 0;
    // What was received since the last call.
    virtual QByteArray readAll() = 0;

Q_SIGNALS:
    // Bytes arrived; readAll() gives them.
    void readyRead();
    // `code` is the system's number for the failure, `message` its words.
    void failed(SerialPort::Failure failure, int code, const QString& message);
};
