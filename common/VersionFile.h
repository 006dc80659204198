#pragma once

#include <QString>
#include <stdexcept>

// The version file could not be written.
class VersionFileError : public std::runtime_error {
public:
    explicit VersionFileError(const QString& reason);
};

// Replaces the version file at `path` (its folder must exist) with `version` and CR LF, in the
// system's 8-bit encoding, without a byte-order mark; the updater reads its first line as the
// installed version. It is written as the store is (AtomicFile): the new content takes the
// file's name in one step, a new file is readable by all, and anything but a regular file at
// `path` (a symbolic link, a named pipe) is left untouched and makes the write fail. Throws
// VersionFileError when any step fails.
void WriteVersionFile(const QString& path, const QString& version);
