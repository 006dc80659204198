#pragma once

#include "platform/win32/devices/RawInputReceiver.h"

#include <vector>
#include <windows.h>

// Keyboards that a test makes under Wine, where every key comes from one virtual keyboard: they
// are told apart by the extra information their keys are sent with (SendInput). The first is a
// keyboard-style scanner of the catalogue, the second a keyboard that is no scanner.
class TaggedRawInputDevices final : public RawInputDevices {
public:
    static constexpr quintptr kScanner = 0x5C41;
    static constexpr quintptr kOtherKeyboard = 0x4B42;

    std::vector<KeyboardDevice> list() override;
    quintptr keyboardOf(const RAWINPUT& record) override;
};

// Presses and releases each scan code in turn, as the keyboard `tag`, with the virtual key the
// session's layout gives it, as a keyboard driver does. False when the system took not every key.
bool typeTagged(const std::vector<WORD>& scanCodes, quintptr tag);
