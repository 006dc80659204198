#pragma once

#include <QString>
#include <stdexcept>

// The version file could not be created or written.
class VersionFileError : public std::runtime_error {
public:
    VersionFileError(const QString& path, const QString& reason);
};

// Creates or truncates the version file at `path` (its folder must exist) and writes `version`
// and CR LF into it, in the system's 8-bit encoding, without a byte-order mark. The updater
// reads its first line as the installed version. Throws VersionFileError when any step fails.
void WriteVersionFile(const QString& path, const QString& version);
