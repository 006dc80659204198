#pragma once

#include "platform/devices/HeldKeys.h"

#include <QtGlobal>
#include <functional>

// One key event of a keyboard, as its reader hands it over.
struct KeyEvent {
    // The key, in the platform's key numbers: those KeyTranslator, HeldKeys and keyPrefix take.
    quint16 code = 0;
    qint32 value = 0; // 0 released, 1 pressed, 2 repeated while held
};

// Where a keyboard's reader hands what it reads. Both are called on the reader's own thread, so
// they must be safe to call from there, and never once the reader is gone.
struct KeySink {
    // Every key event, in order.
    std::function<void(const KeyEvent&)> key;
    // The system dropped key events of the keyboard: the rest of the scan they belonged to is
    // lost. `held` is what the keyboard holds down now (none when it cannot tell); the key events
    // read after the loss follow. The keys held may already count some of those, which does no
    // harm: a press seen twice, or a release of a key not held, leaves a keyboard's modifiers
    // right (but for a lock key pressed at that very moment).
    std::function<void(const HeldKeys& held)> eventsLost;
};

// The prefix a PC keyboard sends before the scan code of a key.
enum class KeyPrefix { None, E0, E1 };
KeyPrefix keyPrefix(quint16 code);
