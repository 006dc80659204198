#pragma once

#include <functional>

// The requests to end that the system sends a program (on Linux SIGTERM when the desktop
// session ends or the machine shuts down, SIGHUP when its terminal goes, SIGINT from Ctrl+C)
// become a call of `end` on the thread that runs the event loop, so that the program ends in
// order instead of being killed where it stands. Call once, from the main thread, after the
// application object exists.
void EndOnTerminationSignals(std::function<void()> end);
