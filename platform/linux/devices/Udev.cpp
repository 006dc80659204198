#include "platform/linux/devices/Udev.h"

Udev::Context Udev::newContext() {
    return Context(udev_new());
}

QString Udev::attribute(udev_device* device, const char* name) {
    return QString::fromUtf8(udev_device_get_sysattr_value(device, name)).trimmed();
}

QString Udev::property(udev_device* device, const char* name) {
    return QString::fromUtf8(udev_device_get_property_value(device, name));
}

udev_device* Udev::usbDeviceOf(udev_device* device) {
    return udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
}

udev_device* Udev::usbInterfaceOf(udev_device* device) {
    return udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface");
}
