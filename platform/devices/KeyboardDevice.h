#pragma once

#include <QString>
#include <stdexcept>

// A keyboard present on the system, as the device layer describes it.
struct KeyboardDevice {
    // The name in the raw-input form, "\\?\HID#VID_2010&PID_7638#1-3:1.0#{884b96c3-...}".
    QString rawInputName;
    // Tells the keyboard apart from every other one present (its device number).
    quintptr handle = 0;
    // Where its key events are read from, "/dev/input/event5".
    QString node;
    // The USB device's manufacturer and product strings; empty when it has none.
    QString manufacturer;
    QString product;
    // The input device's own description, "ACME Scanner Keyboard".
    QString description;
};

// The keyboard list cannot be read at all.
class DeviceListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
