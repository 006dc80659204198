#include "VersionFile.h"

#include "AtomicFile.h"

VersionFileError::VersionFileError(const QString& reason)
    : std::runtime_error(QStringLiteral("Impossible d'écrire le fichier de version : %1")
                             .arg(reason)
                             .toStdString()) {}

void WriteVersionFile(const QString& path, const QString& version) {
    try {
        AtomicFile::replace(path, version.toLocal8Bit() + "\r\n",
                            AtomicFile::NewFileAccess::ReadableByAll);
    } catch (const AtomicFile::Error& error) {
        throw VersionFileError(QString::fromUtf8(error.what()));
    }
}
