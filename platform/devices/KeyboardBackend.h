#pragma once

#include "platform/devices/KeyEvent.h"
#include "platform/devices/KeyTranslator.h"
#include "platform/devices/KeyboardDevice.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Where the raw-input interceptor gets its keyboards from: the list of those present, their
// arrivals and departures, their key events and their keymap.
class KeyboardBackend {
public:
    using KeyboardHandler = std::function<void(const KeyboardDevice&)>;

    // The system's keyboards, typing in the session's keymap.
    static std::unique_ptr<KeyboardBackend> system();

    virtual ~KeyboardBackend() = default;

    // Throws DeviceListError when the keyboards cannot be listed.
    virtual std::vector<KeyboardDevice> listKeyboards() = 0;
    // Reports arrivals and departures for as long as the returned object lives. Throws
    // DeviceListError when they cannot be watched.
    virtual std::unique_ptr<QObject> watchKeyboards(KeyboardHandler arrived,
                                                    KeyboardHandler unplugged) = 0;
    // Reads `keyboard`'s key events into `sink` for as long as the returned object lives, on a
    // thread of its own, keeping them from every other reader (windows included); what went
    // wrong while opening it goes to `problems` (reading goes on where it can).
    virtual std::unique_ptr<QObject> readKeyboard(const KeyboardDevice& keyboard, KeySink sink,
                                                  QStringList& problems) = 0;
    // A keyboard state in the session's keymap; null when no keymap can be had.
    virtual std::unique_ptr<KeyTranslator> newTranslator() = 0;
};
