#pragma once

#include <QString>

// The boxes start-up shows before the main window exists.
namespace StartupMessages {

// The warning of a second copy in the same session; returns when the user dismisses it.
void showAlreadyRunning();

// Start-up cannot go on (no store, a missing setting): the reason in a box, and on the standard
// error stream for whoever started the program from a terminal or a script.
void showStartupFailure(const QString& reason);

} // namespace StartupMessages
