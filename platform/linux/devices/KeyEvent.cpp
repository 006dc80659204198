#include "platform/devices/KeyEvent.h"

#include <linux/input-event-codes.h>

KeyPrefix keyPrefix(quint16 code) {
    switch (code) {
    case KEY_KPENTER:
    case KEY_KPSLASH:
    case KEY_RIGHTCTRL:
    case KEY_RIGHTALT:
    case KEY_HOME:
    case KEY_UP:
    case KEY_PAGEUP:
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_END:
    case KEY_DOWN:
    case KEY_PAGEDOWN:
    case KEY_INSERT:
    case KEY_DELETE:
    case KEY_LEFTMETA:
    case KEY_RIGHTMETA:
    case KEY_COMPOSE:
        return KeyPrefix::E0;
    case KEY_PAUSE:
        return KeyPrefix::E1;
    default:
        return KeyPrefix::None;
    }
}
