#pragma once

#include <QString>
#include <optional>

// The Windows-style device names built from udev's USB facts, so that the scanner catalogue's
// identifiers match as they are written.
namespace UsbDeviceNames {

// The number written in a sysfs hexadecimal attribute ("2010", "05f9"), or nothing when the text
// is not 1 to 4 hexadecimal digits.
std::optional<quint16> hexWord(const QString& text);

// "USB\VID_xxxx&PID_xxxx&REV_xxxx" in upper-case hexadecimal from the USB device's idVendor,
// idProduct and bcdDevice; empty when one of them is not a hexadecimal word.
QString hardwareId(const QString& idVendor, const QString& idProduct, const QString& bcdDevice);

// The class GUID of keyboard device interfaces, which ends a raw-input keyboard name.
inline const QString kKeyboardInterfaceClass =
    QStringLiteral("{884b96c3-56ef-11d1-bc8c-00a0c91e2b8a}");

// "\\?\HID#VID_xxxx&PID_xxxx[&MI_xx]#<instance>#{884b96c3-...}": the name the raw-input device
// list gives a keyboard. `interfaceNumber` is set for an interface of a USB device that has
// several.
QString rawInputKeyboardName(quint16 vendorId, quint16 productId,
                             std::optional<quint8> interfaceNumber, const QString& instance);

} // namespace UsbDeviceNames
