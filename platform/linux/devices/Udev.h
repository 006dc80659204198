#pragma once

#include <QString>
#include <libudev.h>
#include <memory>

// Owning handles for libudev objects, and the attribute reads the device code shares.
namespace Udev {

struct ContextRelease {
    void operator()(udev* context) const { udev_unref(context); }
};
struct DeviceRelease {
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
struct EnumerateRelease {
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
};
struct MonitorRelease {
    void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
};

using Context = std::unique_ptr<udev, ContextRelease>;
using Device = std::unique_ptr<udev_device, DeviceRelease>;
using Enumerate = std::unique_ptr<udev_enumerate, EnumerateRelease>;
using Monitor = std::unique_ptr<udev_monitor, MonitorRelease>;

// A new library context; empty when libudev cannot be used.
Context newContext();

// A system attribute of `device` ("idVendor"), without surrounding blanks; empty when absent.
QString attribute(udev_device* device, const char* name);
// A property of `device` ("DEVNAME"); empty when absent.
QString property(udev_device* device, const char* name);

// The USB device (not interface) above `device`, or null; owned by `device`.
udev_device* usbDeviceOf(udev_device* device);
// The USB interface above `device`, or null; owned by `device`.
udev_device* usbInterfaceOf(udev_device* device);

} // namespace Udev
