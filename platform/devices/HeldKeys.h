#pragma once

#include <bitset>

// The keys held down on a keyboard, by key code (KeyEvent::code): room for every code a platform
// numbers keys with (Linux numbers them up to 0x2FF).
using HeldKeys = std::bitset<0x300>;
