#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// Reading a keyboard's raw-input name, "\\?\HID#VID_2010&PID_7638&MI_00#7&2a8c0d1f&0&0000#
// {884b96c3-56ef-11d1-bc8c-00a0c91e2b8a}". Positions and separators are those of such names;
// names of other shapes are read the same way, which may fail (DeviceNameError).

// A name that has not the field a reading needs.
class DeviceNameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `Path` up to and including its last "#" (dropping the interface class that ends device
// paths); a path without "#" whole.
QString NormalizeDeviceName(const QString& Path);

// The second-to-last "#"-separated field (the device instance). Throws DeviceNameError when the
// name has fewer than two fields.
QString SerialNum(const QString& Name);

// The four characters at positions 13 to 16 (counted from 1) read as hexadecimal when the name
// contains "VID_", else 0. Throws DeviceNameError when they are not hexadecimal.
quint16 VendorID(const QString& Name);

// The same for "&PID_" and positions 22 to 25.
quint16 ProductID(const QString& Name);

// The name contains "&MI_" (an interface of a composite USB device).
bool IsComposite(const QString& Name);

// The four characters after the first "&REV_" read as hexadecimal, 0 without "&REV_". Throws
// DeviceNameError when they are not hexadecimal.
quint16 Revision(const QString& Name);

// The index of the first item that contains `SubStr`, compared with case; -1 when none does,
// and for an empty `SubStr`.
int FindMatchStr(const QStringList& Strings, const QString& SubStr);
