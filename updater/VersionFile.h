#pragma once

#include <QString>
#include <stdexcept>

// The version file cannot be read. The message is the system's own short French text for the
// cause ("Fichier introuvable", "Nom de fichier non valide"), without a full stop: the error box
// adds it.
class VersionFileError : public std::runtime_error {
public:
    explicit VersionFileError(const QString& message);
};

// The installed version: the first line of the version file (up to the first line break; an
// empty file gives empty text). Throws VersionFileError when the file cannot be read.
QString readInstalledVersion(const QString& path);
