#pragma once

#include "platform/devices/HeldKeys.h"

#include <QtGlobal>

// The state of one keyboard in its keyboard layout (its modifiers and locks, Num Lock on at the
// start) and the characters its keys give in that state.
class KeyTranslator {
public:
    virtual ~KeyTranslator() = default;

    // The character the key `code` (KeyEvent::code) gives when pressed in the current state: its
    // code (1 to 255), or 0 when it gives none or one beyond that range. A dead key gives its
    // spacing form.
    virtual char16_t character(quint16 code) const = 0;
    // Moves the state on by one press or release of the key (not by a repeat).
    virtual void update(quint16 code, bool released) = 0;
    // Starts again from the keys `held` down, after presses and releases were missed. The locks
    // (Caps Lock, Num Lock) cannot be read back from a keyboard: they stay.
    virtual void resynchronise(const HeldKeys& held) = 0;
};
