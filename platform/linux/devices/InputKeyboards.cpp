#include "platform/linux/devices/InputKeyboards.h"

#include "platform/linux/devices/Udev.h"
#include "platform/linux/devices/UsbDeviceNames.h"

#include <QFile>
#include <QSocketNotifier>
#include <optional>
#include <sys/stat.h>

namespace {

const QString kEventNodePrefix = QStringLiteral("/dev/input/event");

// The interface number when `interface` belongs to a USB device with several interfaces.
std::optional<quint8> compositeInterfaceNumber(udev_device* usb, udev_device* interface) {
    const auto interfaces = UsbDeviceNames::hexWord(Udev::attribute(usb, "bNumInterfaces"));
    if (interface == nullptr || !interfaces || *interfaces < 2)
        return std::nullopt;
    const auto number = UsbDeviceNames::hexWord(Udev::attribute(interface, "bInterfaceNumber"));
    return number ? std::optional<quint8>(static_cast<quint8>(*number)) : std::nullopt;
}

// Describes `device` when it is a keyboard's event node.
std::optional<KeyboardDevice> describeKeyboard(udev_device* device) {
    if (Udev::property(device, "ID_INPUT_KEYBOARD") != QLatin1String("1"))
        return std::nullopt;
    KeyboardDevice keyboard;
    keyboard.node = Udev::property(device, "DEVNAME");
    struct stat status {};
    if (!keyboard.node.startsWith(kEventNodePrefix) ||
        ::stat(QFile::encodeName(keyboard.node).constData(), &status) != 0)
        return std::nullopt;
    keyboard.handle = static_cast<quintptr>(status.st_rdev);

    udev_device* input = udev_device_get_parent_with_subsystem_devtype(device, "input", nullptr);
    if (input == nullptr)
        return std::nullopt;
    keyboard.description = Udev::attribute(input, "name");

    // A USB keyboard is named after its USB device and interface; any other one after the
    // identifiers its input device reports.
    udev_device* usb = Udev::usbDeviceOf(device);
    udev_device* interface = Udev::usbInterfaceOf(device);
    std::optional<quint16> vendor, product;
    std::optional<quint8> interfaceNumber;
    QString instance;
    if (usb != nullptr) {
        vendor = UsbDeviceNames::hexWord(Udev::attribute(usb, "idVendor"));
        product = UsbDeviceNames::hexWord(Udev::attribute(usb, "idProduct"));
        interfaceNumber = compositeInterfaceNumber(usb, interface);
        instance = QString::fromUtf8(udev_device_get_sysname(interface ? interface : usb));
        keyboard.manufacturer = Udev::attribute(usb, "manufacturer");
        keyboard.product = Udev::attribute(usb, "product");
    } else {
        vendor = UsbDeviceNames::hexWord(Udev::attribute(input, "id/vendor"));
        product = UsbDeviceNames::hexWord(Udev::attribute(input, "id/product"));
        instance = QString::fromUtf8(udev_device_get_sysname(input));
    }
    if (!vendor || !product)
        return std::nullopt;
    keyboard.rawInputName =
        UsbDeviceNames::rawInputKeyboardName(*vendor, *product, interfaceNumber, instance);
    return keyboard;
}

// The same device: the same name and device number.
bool sameKeyboard(const KeyboardDevice& a, const KeyboardDevice& b) {
    return a.rawInputName == b.rawInputName && a.handle == b.handle;
}

Udev::Context contextOrThrow() {
    Udev::Context context = Udev::newContext();
    if (!context)
        throw DeviceListError("the udev library cannot be initialised");
    return context;
}

} // namespace

std::vector<KeyboardDevice> listKeyboards() {
    const Udev::Context context = contextOrThrow();
    const Udev::Enumerate enumerate(udev_enumerate_new(context.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "input") < 0 ||
        udev_enumerate_add_match_property(enumerate.get(), "ID_INPUT_KEYBOARD", "1") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        throw DeviceListError("the input device list cannot be read");
    std::vector<KeyboardDevice> keyboards;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        const Udev::Device device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device)
            continue;
        if (std::optional<KeyboardDevice> keyboard = describeKeyboard(device.get()))
            keyboards.push_back(std::move(*keyboard));
    }
    return keyboards;
}

struct KeyboardHotplugMonitor::Handles {
    Udev::Context context;
    Udev::Monitor monitor;
};

KeyboardHotplugMonitor::KeyboardHotplugMonitor(QObject* parent)
    : QObject(parent)
    , handles_(std::make_unique<Handles>()) {
    handles_->context = contextOrThrow();
    handles_->monitor.reset(udev_monitor_new_from_netlink(handles_->context.get(), "udev"));
    if (!handles_->monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(handles_->monitor.get(), "input", nullptr) <
            0 ||
        udev_monitor_enable_receiving(handles_->monitor.get()) < 0)
        throw DeviceListError("device arrivals cannot be watched");
    // Listening starts before the list is read, so that no keyboard falls between the two.
    for (KeyboardDevice& keyboard : listKeyboards()) {
        const QString path = keyboard.node;
        present_.emplace(path, std::move(keyboard));
    }
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(handles_->monitor.get()),
                                    QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &KeyboardHotplugMonitor::readEvents);
}

KeyboardHotplugMonitor::~KeyboardHotplugMonitor() = default;

void KeyboardHotplugMonitor::readEvents() {
    while (const Udev::Device device{udev_monitor_receive_device(handles_->monitor.get())}) {
        const QString action = QString::fromUtf8(udev_device_get_action(device.get()));
        const QString node = Udev::property(device.get(), "DEVNAME");
        if (action == QLatin1String("add")) {
            std::optional<KeyboardDevice> keyboard = describeKeyboard(device.get());
            if (!keyboard)
                continue;
            // An "add" is sent again for a device already there ("udevadm trigger", a write to
            // its uevent file, a driver rebind): that keyboard has not arrived.
            if (const auto known = present_.find(node);
                known != present_.end() && sameKeyboard(known->second, *keyboard))
                continue;
            present_.insert_or_assign(node, *keyboard);
            Q_EMIT arrived(*keyboard);
        } else if (action == QLatin1String("remove")) {
            const auto known = present_.find(node);
            if (known == present_.end())
                continue;
            const KeyboardDevice keyboard = known->second;
            present_.erase(known);
            Q_EMIT unplugged(keyboard);
        }
    }
}
