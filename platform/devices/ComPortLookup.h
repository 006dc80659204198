#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Finds the serial port of a present USB device by the device's first hardware ID
// ("USB\VID_6666&PID_7777&REV_0000").
class ComPortLookup {
public:
    // Receives a line about a port the lookup could not use for a reason the installer can act
    // on (no permission to open it).
    using Report = std::function<void(const QString& problem)>;

    virtual ~ComPortLookup() = default;

    // The name of a present, currently openable serial port of a USB device whose first
    // hardware ID contains `DeviceId`, ignoring case ("/dev/ttyACM0"), or an empty string. When
    // several devices match, the last one enumerated whose port could be opened wins. A port that
    // another program holds (it keeps the port exclusive, or a live lock file names it) does not
    // count.
    virtual QString GetComPortForDeviceId(const QString& DeviceId) = 0;

    // The system's lookup, which searches the lock-file folders `lockFolders`; null when the
    // system's device layer cannot be used.
    static std::unique_ptr<ComPortLookup> open(Report report, QStringList lockFolders);

    // Where programs put serial-port lock files ("LCK..ttyACM0").
    static QStringList defaultLockFolders();
};
