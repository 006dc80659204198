#include "VersionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString causeOf(const QString& path, const QFile& file) {
    if (!QFileInfo(path).dir().exists())
        return QStringLiteral("Nom de fichier non valide");
    if (!file.exists())
        return QStringLiteral("Fichier introuvable");
    if (file.error() == QFileDevice::PermissionsError)
        return QStringLiteral("Accès refusé");
    return QStringLiteral("Erreur d'entrée/sortie");
}

} // namespace

VersionFileError::VersionFileError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

QString readInstalledVersion(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VersionFileError(causeOf(path, file));
    // The version text is ASCII; the validator writes the file in UTF-8.
    const QString text = QString::fromUtf8(file.readAll());
    if (file.error() != QFileDevice::NoError)
        throw VersionFileError(causeOf(path, file));
    const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return lineEnd < 0 ? text : text.left(lineEnd);
}
