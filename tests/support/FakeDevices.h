#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

struct _UMockdevIoctlBase;
struct _UMockdevIoctlClient;
struct _UMockdevTestbed;

// A key pressed or released, by evdev code.
struct KeyStroke {
    quint16 code = 0;
    bool pressed = true;
};

// The strokes of `text` typed on a keyboard: each key pressed and released, then Enter unless
// `complete` is false (a scan cut short). Digits, the letters a to f and x, and a blank.
std::vector<KeyStroke> typing(const QString& text, bool complete = true);

// The key events of `text` typed (typing()), in evemu's text form (FakeDevices::replayEvents),
// from `start` seconds after the node is opened, with the synchronisation reports a keyboard
// sends.
QByteArray evemuTyping(const QString& text, double start = 0, bool complete = true);

// A fake keyboard's event node served as the kernel serves it to its one reader, for what
// umockdev's replay does not do: the kernel keeps a bounded number of unread events per reader
// (kBufferedEvents, about ten keys); when a key event would not fit, the unread events are
// dropped and SYN_DROPPED stands in their place, as in the kernel. The node answers the request
// for the keys held down (EVIOCGKEY) from what the keyboard did, lost events included, and
// grants the grab (EVIOCGRAB). Made by FakeDevices::serveKeyboard.
class KeyboardNode {
public:
    static constexpr int kBufferedEvents = 64;

    ~KeyboardNode();
    KeyboardNode(const KeyboardNode&) = delete;
    KeyboardNode& operator=(const KeyboardNode&) = delete;

    // The keyboard makes `strokes`, each key event followed by its synchronisation report,
    // `interval` apart; returns once all are written. A keyboard's reports come at least a
    // millisecond apart; the 5 ms given leave a reader on a loaded machine 300 ms to take them
    // before they overflow.
    void type(const std::vector<KeyStroke>& strokes,
              std::chrono::microseconds interval = std::chrono::milliseconds(5));
    // The keyboard makes `strokes`, but the reader never sees them: they overflowed its buffer,
    // which now holds SYN_DROPPED in place of every event unread.
    void lose(const std::vector<KeyStroke>& strokes);
    // Waits until the reader has asked for the keys held `reads` times in all.
    bool waitForKeyStateReads(int reads, std::chrono::milliseconds timeout);

private:
    friend class FakeDevices;
    KeyboardNode(_UMockdevTestbed* testbed, const QString& node, int peer);

    static int handleIoctl(_UMockdevIoctlBase* handler, _UMockdevIoctlClient* client,
                           KeyboardNode* node);
    void queue(quint16 type, quint16 code, qint32 value);
    void overflow();
    void write(quint16 type, quint16 code, qint32 value);

    _UMockdevTestbed* testbed_;
    _UMockdevIoctlBase* handler_;
    QString node_;
    int peer_;     // the node's other end, where the events are written
    int terminal_; // the node's own end, which tells how much is unread
    std::mutex mutex_;
    std::condition_variable keyStateRead_;
    std::bitset<0x300> held_; // by evdev code, as many as the kernel numbers (KEY_CNT)
    int keyStateReads_ = 0;
};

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

    // Serves the keyboard node `node` ("/dev/input/event5") as the kernel would (KeyboardNode);
    // before anything opens it.
    std::unique_ptr<KeyboardNode> serveKeyboard(const QString& node);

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
