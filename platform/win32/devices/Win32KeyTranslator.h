#pragma once

#include "platform/devices/KeyTranslator.h"

#include <array>
#include <windows.h>

// A keyboard's state in a Windows keyboard layout, as ToUnicodeEx reads it: a key-state array
// of its own per keyboard (not the thread's), with Num Lock on at the start.
class Win32KeyTranslator final : public KeyTranslator {
public:
    explicit Win32KeyTranslator(HKL layout);

    char16_t character(quint16 code) const override;
    void update(quint16 code, bool released) override;
    void resynchronise(const HeldKeys& held) override;

private:
    // The virtual key of a key number in this state (the keypad's keys give digits while Num
    // Lock is on).
    UINT virtualKey(quint16 code) const;
    void press(UINT key, bool down);

    HKL layout_;
    std::array<BYTE, 256> state_{};
};
