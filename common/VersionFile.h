#pragma once

#include <QString>
#include <stdexcept>

// The version file, the one file the validator and the updater share: the validator writes its
// own file version into it at every start, the updater reads it back as the installed version.
// Its content is one line, the version text, ended by CR LF, in the system's 8-bit encoding
// without a byte-order mark.

// The version file could not be written or read; the message says what happened.
class VersionFileError : public std::runtime_error {
public:
    explicit VersionFileError(const QString& message);
};

// Replaces the version file at `path` (its folder must exist) with `version` and CR LF. It is
// written as the store is (AtomicFile): the new content takes the file's name in one step, a new
// file is readable by all, and anything but a regular file at `path` (a symbolic link, a named
// pipe) is left untouched and makes the write fail. Throws VersionFileError ("Impossible d'écrire
// le fichier de version : <reason>") when any step fails.
void writeVersionFile(const QString& path, const QString& version);

// The installed version: the first line of the version file (up to the first line break; an
// empty file gives empty text). Only a regular file is read, as only a regular file is written:
// a symbolic link at `path` is not followed and a named pipe is never opened. Throws
// VersionFileError when the file cannot be read, its message the system's own short French text
// for the cause ("Fichier introuvable", "Nom de fichier non valide", "Accès refusé"), without a
// full stop: the error box adds it.
QString readInstalledVersion(const QString& path);
