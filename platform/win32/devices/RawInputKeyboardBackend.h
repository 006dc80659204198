#pragma once

#include "platform/devices/KeyboardBackend.h"

class RawInputDevices;
class RawInputReceiver;

// The keyboards through Raw Input (RawInputReceiver), their keys translated in the session's
// keyboard layout (Win32KeyTranslator). Main thread only: the keys arrive there.
class RawInputKeyboardBackend final : public KeyboardBackend {
public:
    explicit RawInputKeyboardBackend(std::shared_ptr<RawInputDevices> devices);

    std::vector<KeyboardDevice> listKeyboards() override;
    std::unique_ptr<QObject> watchKeyboards(KeyboardHandler arrived,
                                            KeyboardHandler unplugged) override;
    std::unique_ptr<QObject> readKeyboard(const KeyboardDevice& keyboard, KeySink sink,
                                          QStringList& problems) override;
    std::unique_ptr<KeyTranslator> newTranslator() override;

private:
    std::shared_ptr<RawInputReceiver> receiver_;
};
