/*
 * Writes one line of text to a file, turning a failure at any stage into an exception that carries
 * the path and Qt's reason.
 */
#include "VersionFile.h"

#include <QFile>

VersionFileError::VersionFileError(const QString& path, const QString& reason)
    : std::runtime_error(QStringLiteral("Impossible d'écrire le fichier de version %1 : %2")
                             .arg(path, reason)
                             .toStdString()) {}

void WriteVersionFile(const QString& path, const QString& version) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw VersionFileError(path, file.errorString());
    const QByteArray line = version.toLocal8Bit() + "\r\n";
    // QFile buffers, so a full count from write() proves little until flush() has succeeded.
    if (file.write(line) != line.size() || !file.flush())
        throw VersionFileError(path, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw VersionFileError(path, file.errorString());
}
