#include "platform/devices/KeyEvent.h"

#include "platform/win32/devices/RawInputKeys.h"

KeyPrefix keyPrefix(quint16 code) {
    if ((code & RawInputKeys::kE1) != 0)
        return KeyPrefix::E1;
    if ((code & RawInputKeys::kE0) != 0)
        return KeyPrefix::E0;
    return KeyPrefix::None;
}
