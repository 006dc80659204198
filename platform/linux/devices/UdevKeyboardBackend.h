#pragma once

#include "EvdevKeyboardReader.h"
#include "InputKeyboards.h"
#include "KeyboardLayout.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Where the raw-input interceptor gets its keyboards from: the list of those present, their
// arrivals and departures, their key events and their keymap.
class IKeyboardBackend {
public:
    using KeyboardHandler = std::function<void(const KeyboardDevice&)>;

    virtual ~IKeyboardBackend() = default;

    // Throws DeviceListError when the keyboards cannot be listed.
    virtual std::vector<KeyboardDevice> listKeyboards() = 0;
    // Reports arrivals and departures for as long as the returned object lives. Throws
    // DeviceListError when they cannot be watched.
    virtual std::unique_ptr<QObject> watchKeyboards(KeyboardHandler arrived,
                                                    KeyboardHandler unplugged) = 0;
    // Reads `keyboard`'s key events into `sink` for as long as the returned object lives,
    // keeping them from every other reader; what went wrong goes to `problems`. The sink may be
    // called on another thread (EvdevKeyboardReader), never after the object is destroyed.
    virtual std::unique_ptr<QObject> readKeyboard(const KeyboardDevice& keyboard,
                                                  EvdevKeyboardReader::KeySink sink,
                                                  QStringList& problems) = 0;
    // A keyboard state in the session's keymap; null when no keymap can be had.
    virtual std::unique_ptr<KeyTranslator> newTranslator() = 0;
};

// The system's keyboards, through udev and evdev, typing in the session's keymap.
class UdevKeyboardBackend final : public IKeyboardBackend {
public:
    // `grab` takes a keyboard's node for the reader alone; the system's request unless given.
    // `layout` is the keymap keys are translated with; the session's unless given.
    explicit UdevKeyboardBackend(EvdevKeyboardReader::Grab grab = {},
                                 std::shared_ptr<const KeyboardLayout> layout = nullptr);

    std::vector<KeyboardDevice> listKeyboards() override;
    std::unique_ptr<QObject> watchKeyboards(KeyboardHandler arrived,
                                            KeyboardHandler unplugged) override;
    std::unique_ptr<QObject> readKeyboard(const KeyboardDevice& keyboard,
                                          EvdevKeyboardReader::KeySink sink,
                                          QStringList& problems) override;
    std::unique_ptr<KeyTranslator> newTranslator() override;

private:
    EvdevKeyboardReader::Grab grab_;
    // The session's is compiled once, when the first keyboard is captured.
    std::shared_ptr<const KeyboardLayout> layout_;
};
