#pragma once

// Programs that use fake devices (FakeDevices.h) run with umockdev's preload library, which
// diverts /sys, /dev and udev's netlink socket into the program's own device tree. Called first
// thing in main(): when the library is not loaded yet, the program starts itself again with it,
// after the sanitizer runtime when there is one (that runtime must come first among the preloaded
// libraries). Returns only once the library is loaded; exits when it cannot be.
void runWithUmockdevPreload(char** argv);
