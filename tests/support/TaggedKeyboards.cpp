/*
 * Tells keyboards apart by a tag: typeTagged() sends it as the keys' extra information,
 * keyboardOf() reads it back from the raw input record, and list() describes a device for each
 * tag.
 */
#include "tests/support/TaggedKeyboards.h"

std::vector<KeyboardDevice> TaggedRawInputDevices::list() {
    return {{QStringLiteral("\\\\?\\HID#VID_2010&PID_7638#6&1a2b3c&0&0000#"
                            "{884b96c3-56ef-11d1-bc8c-00a0c91e2b8a}"),
             kScanner,
             {},
             {},
             {},
             {}},
            {QStringLiteral("\\\\?\\HID#VID_046D&PID_C31C#6&4d5e6f&0&0000#"
                            "{884b96c3-56ef-11d1-bc8c-00a0c91e2b8a}"),
             kOtherKeyboard,
             {},
             {},
             {},
             {}}};
}

quintptr TaggedRawInputDevices::keyboardOf(const RAWINPUT& record) {
    return static_cast<quintptr>(record.data.keyboard.ExtraInformation);
}

bool typeTagged(const std::vector<WORD>& scanCodes, quintptr tag) {
    std::vector<INPUT> inputs;
    for (const WORD code : scanCodes) {
        // Down comes before up for each code, so two scan codes give four inputs.
        for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = static_cast<WORD>(::MapVirtualKeyW(code, MAPVK_VSC_TO_VK));
            input.ki.wScan = code;
            input.ki.dwFlags = up;
            input.ki.dwExtraInfo = tag;
            inputs.push_back(input);
        }
    }
    // SendInput() returns how many events it inserted; fewer than were passed means that some keys
    // were lost.
    return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}
