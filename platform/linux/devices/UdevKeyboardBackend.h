#pragma once

#include "platform/devices/KeyboardBackend.h"
#include "platform/linux/devices/EvdevKeyboardReader.h"
#include "platform/linux/devices/KeyboardLayout.h"

#include <memory>

// The system's keyboards, through udev and evdev, typing in the session's keymap.
class UdevKeyboardBackend final : public KeyboardBackend {
public:
    // `grab` takes a keyboard's node for the reader alone; the system's request unless given.
    // `layout` is the keymap keys are translated with; the session's unless given.
    explicit UdevKeyboardBackend(EvdevKeyboardReader::Grab grab = {},
                                 std::shared_ptr<const KeyboardLayout> layout = nullptr);

    std::vector<KeyboardDevice> listKeyboards() override;
    std::unique_ptr<QObject> watchKeyboards(KeyboardHandler arrived,
                                            KeyboardHandler unplugged) override;
    std::unique_ptr<QObject> readKeyboard(const KeyboardDevice& keyboard, KeySink sink,
                                          QStringList& problems) override;
    std::unique_ptr<KeyTranslator> newTranslator() override;

private:
    EvdevKeyboardReader::Grab grab_;
    // The session's is compiled once, when the first keyboard is captured.
    std::shared_ptr<const KeyboardLayout> layout_;
};
