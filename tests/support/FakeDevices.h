#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <memory>

// The key events of `text` typed on a keyboard, in evemu's text form (FakeDevices::replayEvents),
// from `start` seconds after the node is opened: each key pressed and released with the
// synchronisation reports a keyboard sends, then Enter unless `complete` is false (a scan cut
// short). Digits, the letters a to f and x, and a blank.
QByteArray evemuTyping(const QString& text, double start = 0, bool complete = true);

// Devices that exist only for the test, through umockdev: sysfs entries that libudev lists,
// device nodes under /dev (a pseudo-terminal for a serial port, a replayed event stream for a
// keyboard) and the uevents of plugging and unplugging. The process must run with umockdev's
// preload library (UmockdevMain.cpp arranges it); so must the programs it starts to see them
// (programEnvironment). One at a time per process.
class FakeDevices {
public:
    FakeDevices();
    ~FakeDevices();
    FakeDevices(const FakeDevices&) = delete;
    FakeDevices& operator=(const FakeDevices&) = delete;

    struct UsbDevice {
        QString port;      // the USB port path, "1-2"
        QString idVendor;  // "6666"
        QString idProduct; // "7777"
        QString bcdDevice; // "0000"
        QString serial;    // empty for none
        QString product;   // empty for none
        QString manufacturer;
    };

    // A serial port of `usb`, node /dev/<tty>; returns its sysfs path.
    QString addSerialPort(const UsbDevice& usb, const QString& tty, int minor);
    // A serial port whose node is not a terminal's (/dev/<name>); returns its sysfs path.
    QString addNonTerminalPort(const UsbDevice& usb, const QString& name, int minor);
    // The keyboard interface of `usb`, node /dev/input/event<number>; returns its sysfs path.
    QString addKeyboard(const UsbDevice& usb, int number);

    // The other end of a serial port's pseudo-terminal ("/dev/ttyACM0").
    int serialPeer(const QString& node);
    // The events the keyboard's node gives to a reader that opens it, in evemu's text form
    // ("E: <seconds> <type> <code> <value>" lines).
    void replayEvents(const QString& node, const QByteArray& evemuEvents);

    // `environment` with what a program started by the test needs to see these devices:
    // umockdev's preload library as this process was started with it (after the sanitizer
    // runtime, which must come first) and the folder of the device tree. Other programs the
    // test starts run without the preload.
    QProcessEnvironment programEnvironment(QProcessEnvironment environment) const;

    // Sends the uevent of `action` ("add", "remove") for the device.
    void uevent(const QString& sysPath, const char* action);
    // Unplugs the device: its remove uevent, then its removal from sysfs.
    void unplug(const QString& sysPath);
    // Hangs up a serial port's terminal (/dev/<tty>), as the system does when its USB device
    // goes away: whoever has the port open reads its end from then on. Needs root.
    void hangUp(const QString& node);
    // Plugs a keyboard in again after it was unplugged; its node must be new. Its node gives
    // `evemuEvents` (replayEvents) from the moment it appears.
    QString replugKeyboard(const UsbDevice& usb, int number, const QByteArray& evemuEvents = {});

private:
    QString add(const QByteArray& description);

    struct Testbed;
    std::unique_ptr<Testbed> testbed_;
};
