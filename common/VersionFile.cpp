/*
 * Turns the failures of AtomicFile and RegularFile into VersionFileError, so a caller has one
 * exception type to catch, and keeps writer and reader in step: both use the local 8-bit encoding,
 * and the reader cuts off the CR LF that the writer appends.
 */
#include "common/VersionFile.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <QRegularExpression>

namespace {

QString causeOf(RegularFile::Failure failure) {
    switch (failure) {
    case RegularFile::Failure::FolderMissing:
        return QStringLiteral("Nom de fichier non valide");
    case RegularFile::Failure::FileMissing:
        return QStringLiteral("Fichier introuvable");
    // What has the name is not the file the validator writes, and is refused as such.
    case RegularFile::Failure::NotRegularFile:
    case RegularFile::Failure::PermissionDenied:
        return QStringLiteral("Accès refusé");
    case RegularFile::Failure::ReadFailed:
        break;
    }
    // ReadFailed gets here by its break. With no default label, a compiler can warn when a new
    // Failure value has no text.
    return QStringLiteral("Erreur d'entrée/sortie");
}

} // namespace

// The message is stored as UTF-8, so what() must be read back with QString::fromUtf8 or the
// accents are lost.
VersionFileError::VersionFileError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

void writeVersionFile(const QString& path, const QString& version) {
    try {
        AtomicFile::replace(path, version.toLocal8Bit() + "\r\n",
                            AtomicFile::NewFileAccess::ReadableByAll);
    } catch (const AtomicFile::Error& error) {
        throw VersionFileError(QStringLiteral("Impossible d'écrire le fichier de version : %1")
                                   .arg(QString::fromUtf8(error.what())));
    }
}

QString readInstalledVersion(const QString& path) {
    QByteArray content;
    try {
        content = RegularFile::readAll(path);
    } catch (const RegularFile::Error& error) {
        throw VersionFileError(causeOf(error.failure()));
    }
    const QString text = QString::fromLocal8Bit(content);
    // Either character ends the line: "1.2\r\n" and "1.2\n" both give "1.2".
    const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return lineEnd < 0 ? text : text.left(lineEnd);
}
