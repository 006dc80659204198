#pragma once

#include <QString>

// Where the installation's two settings files are, written as the system writes paths (they
// are shown in messages). The user's file gives what one user changes; the system's is the
// installation's own, which only administrators may write, and the only one trusted for what
// decides the installation's safety.
//
// Linux: the user's $XDG_CONFIG_HOME/Astrelin/tampileur.ini (by default ~/.config/...), and the
// first $XDG_CONFIG_DIRS folder (by default /etc/xdg) that holds Astrelin/tampileur.ini, the
// first folder when none does. Windows: the user's roaming application data
// (%APPDATA%\Astrelin\tampileur.ini) and the machine's program data
// (%ProgramData%\Astrelin\tampileur.ini), as the system names those folders; no variable of
// the environment is read there.
//
// Empty when the system cannot name the folder.
QString userSettingsFile();
QString systemSettingsFile();
