#pragma once

#include "platform/devices/KeyboardDevice.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

// The keyboards present, in the device layer's order. A keyboard whose name or node cannot be
// read is left out. Throws DeviceListError when the device layer cannot be used.
std::vector<KeyboardDevice> listKeyboards();

struct udev;
struct udev_monitor;

// Reports keyboards as they are plugged in and unplugged, from the event loop of the thread
// that made it. A keyboard already present is not reported again when the system repeats its
// "add" event.
class KeyboardHotplugMonitor : public QObject {
    Q_OBJECT

public:
    // Throws DeviceListError when the device layer cannot be used.
    explicit KeyboardHotplugMonitor(QObject* parent = nullptr);
    ~KeyboardHotplugMonitor() override;

Q_SIGNALS:
    void arrived(const KeyboardDevice& keyboard);
    // `keyboard` as it was described when it was present.
    void unplugged(const KeyboardDevice& keyboard);

private:
    void readEvents();

    struct Handles;
    std::unique_ptr<Handles> handles_;
    QSocketNotifier* notifier_ = nullptr;
    // What is known of the keyboards present, by device node, so that an unplugged one can
    // still be described.
    std::map<QString, KeyboardDevice> present_;
};
