#pragma once

#include <QtGlobal>
#include <windows.h>

// Windows's key numbers (KeyEvent::code): the key's scan code (RAWKEYBOARD::MakeCode, below
// 0x100) with the prefix it came with as a bit of its own, so that keypad Enter and Enter, or
// right and left Ctrl, are different keys.
namespace RawInputKeys {

inline constexpr quint16 kE0 = 0x100;
inline constexpr quint16 kE1 = 0x200;

// The key number of a raw keyboard record's scan code and flags (RI_KEY_E0, RI_KEY_E1).
inline quint16 keyCode(quint16 makeCode, quint16 flags) {
    quint16 code = makeCode & 0xFF;
    if ((flags & RI_KEY_E0) != 0)
        code |= kE0;
    if ((flags & RI_KEY_E1) != 0)
        code |= kE1;
    return code;
}

} // namespace RawInputKeys
