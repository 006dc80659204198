#pragma once

#include <bitset>

// The keys held down on a keyboard, by evdev code (as many as the kernel numbers).
using HeldKeys = std::bitset<0x300>;
