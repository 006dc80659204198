#pragma once

#include <QStringList>

// The scanners the validator knows, fixed at build time.

// Keyboard-style scanners, looked for in the keyboards' raw-input names, in this order.
inline const QStringList HidScannerIds = {
    QStringLiteral(R"(\\?\HID#VID_2010&PID_7638)"),
    QStringLiteral(R"(\\?\HID\VID_2010&PID_7638\6&1239EDD4&0&0000)"),
};

// Scanners that present a serial port, looked for in the first hardware ID of the USB device
// behind each serial port, in this order.
inline const QStringList SerialScannerIds = {
    QStringLiteral(R"(USB\VID_6666&PID_7777&REV_0000)"),
    QStringLiteral(R"(USB\VID_6666&PID_7777)"),
    QStringLiteral(R"(USB\VID_6666&PID_7777\202730041341)"),
    QStringLiteral(R"(USB\VID_05F9&PID_4002&REV_1428)"),
    QStringLiteral(R"(DLSUSB_05F9_4002\COMMPORT01)"),
};
