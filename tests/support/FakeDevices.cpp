#include "tests/support/FakeDevices.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <map>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <termios.h>
#include <thread>
#include <umockdev.h>
#include <unistd.h>

namespace {

QByteArray usbParents(const FakeDevices::UsbDevice& usb) {
    const QByteArray device = "/devices/pci0000:00/usb1/" + usb.port.toUtf8();
    QByteArray text = "P: " + device + "/" + usb.port.toUtf8() + ":1.0\n" +
                      "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=00\n\n";
    text += "P: " + device + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n" +
            "A: idVendor=" + usb.idVendor.toUtf8() + "\nA: idProduct=" + usb.idProduct.toUtf8() +
            "\nA: bcdDevice=" + usb.bcdDevice.toUtf8() + "\nA: bNumInterfaces= 1\n";
    if (!usb.serial.isEmpty())
        text += "A: serial=" + usb.serial.toUtf8() + "\n";
    if (!usb.product.isEmpty())
        text += "A: product=" + usb.product.toUtf8() + "\n";
    if (!usb.manufacturer.isEmpty())
        text += "A: manufacturer=" + usb.manufacturer.toUtf8() + "\n";
    return text + "\n";
}

QByteArray interfacePath(const FakeDevices::UsbDevice& usb) {
    return "/devices/pci0000:00/usb1/" + usb.port.toUtf8() + "/" + usb.port.toUtf8() + ":1.0";
}

QByteArray keyboardNodes(const FakeDevices::UsbDevice& usb, int number) {
    const QByteArray input = interfacePath(usb) + "/0003:" + usb.idVendor.toUtf8() + ":" +
                             usb.idProduct.toUtf8() + ".0001/input/input" +
                             QByteArray::number(number);
    const QByteArray event = "event" + QByteArray::number(number);
    return "P: " + input + "/" + event + "\nN: input/" + event + "\nE: DEVNAME=/dev/input/" +
           event + "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\nE: ID_INPUT_KEY=1\n" +
           "E: ID_INPUT_KEYBOARD=1\nA: dev=13:" + QByteArray::number(64 + number) + "\n\n" +
           "P: " + input + "\nE: SUBSYSTEM=input\nA: name=Test Scanner Keyboard\n\n";
}

// The preload libraries this process was started with, which UmockdevMain.cpp arranged for
// umockdev. Taken out of the environment the first time, so that only the programs given
// programEnvironment() run with them (not the stand-in services or the session bus).
const QByteArray& umockdevPreload() {
    static const QByteArray preload = [] {
        QByteArray libraries = qgetenv("LD_PRELOAD");
        qunsetenv("LD_PRELOAD");
        return libraries;
    }();
    return preload;
}

} // namespace

std::vector<KeyStroke> typing(const QString& text, bool complete) {
    static const std::map<QChar, quint16> keys = {
        {u'0', KEY_0}, {u'1', KEY_1}, {u'2', KEY_2},    {u'3', KEY_3}, {u'4', KEY_4},
        {u'5', KEY_5}, {u'6', KEY_6}, {u'7', KEY_7},    {u'8', KEY_8}, {u'9', KEY_9},
        {u'a', KEY_A}, {u'b', KEY_B}, {u'c', KEY_C},    {u'd', KEY_D}, {u'e', KEY_E},
        {u'f', KEY_F}, {u'x', KEY_X}, {u' ', KEY_SPACE}};
    std::vector<KeyStroke> strokes;
    const auto key = [&](quint16 code) {
        strokes.push_back({code, true});
        strokes.push_back({code, false});
    };
    for (const QChar character : text)
        key(keys.at(character));
    if (complete)
        key(KEY_ENTER);
    return strokes;
}

QByteArray evemuTyping(const QString& text, double start, bool complete) {
    QByteArray events;
    double time = 0;
    const auto event = [&](int type, int code, int value) {
        events += QStringLiteral("E: %1 %2 %3 %4\n")
                      .arg(time, 0, 'f', 6)
                      .arg(type, 4, 16, QLatin1Char('0'))
                      .arg(code, 4, 16, QLatin1Char('0'))
                      .arg(value, 4, 16, QLatin1Char('0'))
                      .toLatin1();
    };
    // The replay waits the time between two events, from the first event on.
    event(EV_SYN, SYN_REPORT, 0);
    time = start;
    for (const KeyStroke& stroke : typing(text, complete)) {
        event(EV_KEY, stroke.code, stroke.pressed ? 1 : 0);
        event(EV_SYN, SYN_REPORT, 0);
        time += 0.002;
    }
    return events;
}

struct FakeDevices::Testbed {
    UMockdevTestbed* testbed = umockdev_testbed_new();
    QTemporaryDir files;
    ~Testbed() { g_object_unref(testbed); }
};

FakeDevices::FakeDevices()
    : testbed_(std::make_unique<Testbed>()) {
    if (!umockdev_in_mock_environment())
        throw std::logic_error("umockdev's preload library is not loaded");
    umockdevPreload();
}

FakeDevices::~FakeDevices() = default;

QString FakeDevices::add(const QByteArray& description) {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_->testbed, description.constData(), &error)) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("umockdev: " + message);
    }
    return QStringLiteral("/sys") +
           QString::fromUtf8(description.mid(3, description.indexOf('\n') - 3));
}

QString FakeDevices::addSerialPort(const UsbDevice& usb, const QString& tty, int minor) {
    return add("P: " + interfacePath(usb) + "/tty/" + tty.toUtf8() + "\nN: " + tty.toUtf8() +
               "\nE: DEVNAME=/dev/" + tty.toUtf8() + "\nE: SUBSYSTEM=tty\nA: dev=166:" +
               QByteArray::number(minor) + "\n\n" + usbParents(usb));
}

QString FakeDevices::addNonTerminalPort(const UsbDevice& usb, const QString& name, int minor) {
    return add("P: " + interfacePath(usb) + "/tty/" + name.toUtf8() + "\nN: " + name.toUtf8() +
               "\nE: DEVNAME=/dev/" + name.toUtf8() + "\nE: SUBSYSTEM=tty\nA: dev=166:" +
               QByteArray::number(minor) + "\n\n" + usbParents(usb));
}

QString FakeDevices::addKeyboard(const UsbDevice& usb, int number) {
    return add(keyboardNodes(usb, number) + usbParents(usb));
}

QString FakeDevices::replugKeyboard(const UsbDevice& usb, int number,
                                    const QByteArray& evemuEvents) {
    const QString sysPath = add(keyboardNodes(usb, number));
    if (!evemuEvents.isEmpty())
        replayEvents(QStringLiteral("/dev/input/event") + QString::number(number), evemuEvents);
    uevent(sysPath, "add");
    return sysPath;
}

int FakeDevices::serialPeer(const QString& node) {
    return umockdev_testbed_get_dev_fd(testbed_->testbed, node.toUtf8().constData());
}

void FakeDevices::replayEvents(const QString& node, const QByteArray& evemuEvents) {
    QTemporaryFile file(testbed_->files.path() + QStringLiteral("/events-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open() || file.write(evemuEvents) != evemuEvents.size() || !file.flush())
        throw std::runtime_error("cannot write the event file");
    GError* error = nullptr;
    if (!umockdev_testbed_load_evemu_events(testbed_->testbed, node.toUtf8().constData(),
                                            file.fileName().toUtf8().constData(), &error)) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("umockdev: " + message);
    }
}

QProcessEnvironment FakeDevices::programEnvironment(QProcessEnvironment environment) const {
    environment.insert(QStringLiteral("LD_PRELOAD"), QString::fromLocal8Bit(umockdevPreload()));
    gchar* root = umockdev_testbed_get_root_dir(testbed_->testbed);
    environment.insert(QStringLiteral("UMOCKDEV_DIR"), QString::fromUtf8(root));
    g_free(root);
    return environment;
}

std::unique_ptr<KeyboardNode> FakeDevices::serveKeyboard(const QString& node) {
    return std::unique_ptr<KeyboardNode>(
        new KeyboardNode(testbed_->testbed, node, serialPeer(node)));
}

void FakeDevices::uevent(const QString& sysPath, const char* action) {
    umockdev_testbed_uevent(testbed_->testbed, sysPath.toUtf8().constData(), action);
}

void FakeDevices::unplug(const QString& sysPath) {
    uevent(sysPath, "remove");
    umockdev_testbed_remove_device(testbed_->testbed, sysPath.toUtf8().constData());
}

void FakeDevices::hangUp(const QString& node) {
    // umockdev's preload library answers ioctl() on its device nodes itself: the hang-up goes
    // to the pseudo-terminal behind the node, straight to the kernel.
    const char* terminal = ::ptsname(serialPeer(node));
    const int handle =
        terminal == nullptr ? -1 : ::open(terminal, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        throw std::runtime_error("cannot open the terminal of " + node.toStdString() + ": " +
                                 std::strerror(errno));
    const bool hungUp = ::syscall(SYS_ioctl, handle, TIOCVHANGUP) == 0;
    const int error = errno;
    ::close(handle);
    if (!hungUp)
        throw std::runtime_error("cannot hang up " + node.toStdString() + ": " +
                                 std::strerror(error));
}

KeyboardNode::KeyboardNode(UMockdevTestbed* testbed, const QString& node, int peer)
    : testbed_(testbed)
    , handler_(umockdev_ioctl_base_new())
    , node_(node)
    , peer_(peer) {
    // umockdev's preload library answers ioctl() on the terminal itself: it goes straight to the
    // kernel.
    const char* terminal = peer_ < 0 ? nullptr : ::ptsname(peer_);
    terminal_ =
        terminal == nullptr ? -1 : ::open(terminal, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal_ < 0)
        throw std::runtime_error("no terminal behind " + node.toStdString());
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&KeyboardNode::handleIoctl), this);
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, node.toUtf8().constData(), handler_, &error)) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("umockdev: " + message);
    }
}

KeyboardNode::~KeyboardNode() {
    umockdev_testbed_detach_ioctl(testbed_, node_.toUtf8().constData(), nullptr);
    g_object_unref(handler_);
    ::close(terminal_);
}

// Called on umockdev's own thread.
int KeyboardNode::handleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, KeyboardNode* node) {
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    if (request == EVIOCGRAB) {
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    if (_IOC_TYPE(request) != 'E' || _IOC_NR(request) != _IOC_NR(EVIOCGKEY(0)) ||
        _IOC_DIR(request) != _IOC_READ) {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }
    std::array<guint8, KEY_CNT / 8> bits{};
    const auto length = std::min<std::size_t>(_IOC_SIZE(request), bits.size());
    UMockdevIoctlData* data =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, length, nullptr);
    if (data == nullptr) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return TRUE;
    }
    {
        const std::lock_guard<std::mutex> lock(node->mutex_);
        for (std::size_t code = 0; code < node->held_.size(); ++code)
            if (node->held_.test(code))
                bits[code / 8] |= static_cast<guint8>(1u << (code % 8));
        ++node->keyStateReads_;
    }
    umockdev_ioctl_data_update(data, 0, bits.data(), static_cast<gint>(length));
    g_object_unref(data);
    umockdev_ioctl_client_complete(client, static_cast<glong>(length), 0);
    node->keyStateRead_.notify_all();
    return TRUE;
}

void KeyboardNode::type(const std::vector<KeyStroke>& strokes, std::chrono::microseconds interval) {
    for (const KeyStroke& stroke : strokes) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            held_.set(stroke.code, stroke.pressed);
        }
        queue(EV_KEY, stroke.code, stroke.pressed ? 1 : 0);
        queue(EV_SYN, SYN_REPORT, 0);
        std::this_thread::sleep_for(interval);
    }
}

void KeyboardNode::lose(const std::vector<KeyStroke>& strokes) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const KeyStroke& stroke : strokes)
            held_.set(stroke.code, stroke.pressed);
    }
    overflow();
    // The kernel keeps the newest event, the report that ended the last of them.
    write(EV_SYN, SYN_REPORT, 0);
}

bool KeyboardNode::waitForKeyStateReads(int reads, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return keyStateRead_.wait_for(lock, timeout, [&] { return keyStateReads_ >= reads; });
}

void KeyboardNode::queue(quint16 type, quint16 code, qint32 value) {
    int unread = 0;
    if (::syscall(SYS_ioctl, terminal_, FIONREAD, &unread) != 0)
        throw std::runtime_error("cannot tell what is unread on " + node_.toStdString());
    if (unread / static_cast<int>(sizeof(input_event)) + 1 > kBufferedEvents)
        overflow();
    write(type, code, value);
}

void KeyboardNode::overflow() {
    if (::syscall(SYS_ioctl, terminal_, TCFLSH, TCIFLUSH) != 0)
        throw std::runtime_error("cannot drop what is unread on " + node_.toStdString());
    write(EV_SYN, SYN_DROPPED, 0);
}

void KeyboardNode::write(quint16 type, quint16 code, qint32 value) {
    input_event event{};
    ::gettimeofday(&event.time, nullptr);
    event.type = type;
    event.code = code;
    event.value = value;
    if (::write(peer_, &event, sizeof event) != static_cast<ssize_t>(sizeof event))
        throw std::runtime_error("cannot write to " + node_.toStdString());
}
