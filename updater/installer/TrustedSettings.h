#pragma once

#include <QString>

// The operator's update key (UpdatePublicKey), as root's installer reads it: from exactly the
// system's settings file `path` (no XDG variable, no user's file), and only when root owns the
// file and its folder and neither may be written by group or others, since whoever can write
// the file chooses what root installs. Empty when the file gives no key. Throws InstallError
// saying why the file cannot be trusted or read.
QString readTrustedUpdateKey(const QString& path);
