// tagged-typist scanner|other TEXT: types TEXT and Enter as one of TaggedRawInputDevices's
// keyboards, into whatever window has the focus. TEXT is what the session's layout types
// without Shift (lower-case letters, digits, blanks), as a scanner's ticket numbers are.
#include "tests/support/TaggedKeyboards.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "scanner") != 0 && std::strcmp(argv[1], "other") != 0)) {
        std::fputs("usage: tagged-typist scanner|other TEXT\n", stderr);
        return 2;
    }
    const quintptr tag = std::strcmp(argv[1], "scanner") == 0
                             ? TaggedRawInputDevices::kScanner
                             : TaggedRawInputDevices::kOtherKeyboard;
    std::vector<WORD> scanCodes;
    for (const char character : std::string(argv[2])) {
        const SHORT key = ::VkKeyScanW(static_cast<WCHAR>(static_cast<unsigned char>(character)));
        // The high byte: the modifiers the layout needs for it.
        if (key == -1 || (key >> 8) != 0) {
            std::fprintf(stderr, "tagged-typist: '%c' needs more than one key\n", character);
            return 2;
        }
        scanCodes.push_back(static_cast<WORD>(::MapVirtualKeyW(key & 0xFF, MAPVK_VK_TO_VSC)));
    }
    constexpr WORD kEnter = 0x1C;
    scanCodes.push_back(kEnter);
    if (!typeTagged(scanCodes, tag)) {
        std::fprintf(stderr, "tagged-typist: SendInput took not every key (%lu)\n",
                     ::GetLastError());
        return 1;
    }
    return 0;
}
