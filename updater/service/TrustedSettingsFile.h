#pragma once

#include <QString>

// The operator's public key for updates (UpdatePublicKey) from the system's settings file at
// `path`, read only when the file and its folder are the administrators': owned by the
// Administrators group or by the account the service runs as (SYSTEM), and writable by nobody
// else. Empty when the file gives no key. Throws InstallError saying why it is not read.
QString readTrustedUpdateKey(const QString& path);
