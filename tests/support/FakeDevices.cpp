#include "FakeDevices.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <map>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/syscall.h>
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

QByteArray evemuTyping(const QString& text, double start, bool complete) {
    static const std::map<QChar, int> keys = {
        {u'0', KEY_0}, {u'1', KEY_1}, {u'2', KEY_2},    {u'3', KEY_3}, {u'4', KEY_4},
        {u'5', KEY_5}, {u'6', KEY_6}, {u'7', KEY_7},    {u'8', KEY_8}, {u'9', KEY_9},
        {u'a', KEY_A}, {u'b', KEY_B}, {u'c', KEY_C},    {u'd', KEY_D}, {u'e', KEY_E},
        {u'f', KEY_F}, {u'x', KEY_X}, {u' ', KEY_SPACE}};
    QByteArray events;
    double time = start;
    const auto event = [&](int type, int code, int value) {
        events += QStringLiteral("E: %1 %2 %3 %4\n")
                      .arg(time, 0, 'f', 6)
                      .arg(type, 4, 16, QLatin1Char('0'))
                      .arg(code, 4, 16, QLatin1Char('0'))
                      .arg(value, 4, 16, QLatin1Char('0'))
                      .toLatin1();
    };
    const auto key = [&](int code) {
        for (const int value : {1, 0}) {
            event(EV_KEY, code, value);
            event(EV_SYN, SYN_REPORT, 0);
            time += 0.002;
        }
    };
    // The replay waits the time between two events, from the first event on.
    time = 0;
    event(EV_SYN, SYN_REPORT, 0);
    time = start;
    for (const QChar character : text)
        key(keys.at(character));
    if (complete)
        key(KEY_ENTER);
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
