#include "platform/win32/devices/Win32KeyTranslator.h"

#include "platform/win32/devices/RawInputKeys.h"

namespace {

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;
// ToUnicodeEx leaves the keyboard state, dead keys included, as it was.
constexpr UINT kKeepState = 0x4;

// The keypad's digit keys and their decimal point, by scan code, as Num Lock makes them.
UINT keypadKey(quint16 scanCode) {
    switch (scanCode) {
    case 0x47:
        return VK_NUMPAD7;
    case 0x48:
        return VK_NUMPAD8;
    case 0x49:
        return VK_NUMPAD9;
    case 0x4B:
        return VK_NUMPAD4;
    case 0x4C:
        return VK_NUMPAD5;
    case 0x4D:
        return VK_NUMPAD6;
    case 0x4F:
        return VK_NUMPAD1;
    case 0x50:
        return VK_NUMPAD2;
    case 0x51:
        return VK_NUMPAD3;
    case 0x52:
        return VK_NUMPAD0;
    case 0x53:
        return VK_DECIMAL;
    default:
        return 0;
    }
}

// The key for both sides of a modifier, held while either side is.
UINT sharedModifier(UINT key) {
    switch (key) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return 0;
    }
}

} // namespace

Win32KeyTranslator::Win32KeyTranslator(HKL layout)
    : layout_(layout) {
    state_[VK_NUMLOCK] = kToggled;
}

UINT Win32KeyTranslator::virtualKey(quint16 code) const {
    const quint16 scanCode = code & 0xFF;
    const bool prefixed = (code & RawInputKeys::kE0) != 0;
    if (!prefixed && (state_[VK_NUMLOCK] & kToggled) != 0 && (state_[VK_SHIFT] & kDown) == 0) {
        if (const UINT keypad = keypadKey(scanCode))
            return keypad;
    }
    return ::MapVirtualKeyExW(prefixed ? 0xE000u | scanCode : scanCode, MAPVK_VSC_TO_VK_EX,
                              layout_);
}

char16_t Win32KeyTranslator::character(quint16 code) const {
    const UINT key = virtualKey(code);
    if (key == 0)
        return 0;
    wchar_t text[8] = {};
    const int given = ::ToUnicodeEx(key, code & 0xFF, state_.data(), text, 8, kKeepState, layout_);
    // A dead key (negative) gives its spacing form.
    if (given == 1 || given < 0)
        return text[0] >= 1 && text[0] <= 255 ? static_cast<char16_t>(text[0]) : 0;
    return 0;
}

void Win32KeyTranslator::update(quint16 code, bool released) {
    const UINT key = virtualKey(code);
    if (key == 0)
        return;
    if (!released && (key == VK_CAPITAL || key == VK_NUMLOCK || key == VK_SCROLL) &&
        (state_[key] & kDown) == 0)
        state_[key] ^= kToggled;
    press(key, !released);
}

void Win32KeyTranslator::resynchronise(const HeldKeys& held) {
    for (BYTE& key : state_)
        key &= kToggled;
    for (std::size_t code = 0; code < held.size(); ++code) {
        if (held.test(code)) {
            if (const UINT key = virtualKey(static_cast<quint16>(code)))
                press(key, true);
        }
    }
}

void Win32KeyTranslator::press(UINT key, bool down) {
    if (key >= state_.size())
        return;
    state_[key] = static_cast<BYTE>((state_[key] & kToggled) | (down ? kDown : 0));
    if (const UINT shared = sharedModifier(key)) {
        const bool eitherSide =
            shared == VK_SHIFT     ? ((state_[VK_LSHIFT] | state_[VK_RSHIFT]) & kDown) != 0
            : shared == VK_CONTROL ? ((state_[VK_LCONTROL] | state_[VK_RCONTROL]) & kDown) != 0
                                   : ((state_[VK_LMENU] | state_[VK_RMENU]) & kDown) != 0;
        state_[shared] = eitherSide ? kDown : 0;
    }
}
