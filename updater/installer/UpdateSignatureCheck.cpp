#include "UpdateSignatureCheck.h"

#include "SharedUpdateFolder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

QString verifiedTrustedComment(const QString& file, const QByteArray& signature,
                               const QString& publicKey) {
    QTemporaryDir folder;
    QFile signatureFile(folder.filePath(QStringLiteral("update.minisig")));
    if (!signatureFile.open(QIODevice::WriteOnly) || signatureFile.write(signature) < 0)
        throw InstallError(QStringLiteral("signature non écrite"));
    signatureFile.close();
    QProcess minisign;
    minisign.start(QStringLiteral("/usr/bin/minisign"),
                   {QStringLiteral("-V"), QStringLiteral("-H"), QStringLiteral("-q"),
                    QStringLiteral("-P"), publicKey, QStringLiteral("-m"), file,
                    QStringLiteral("-x"), signatureFile.fileName()});
    minisign.waitForFinished(-1);
    if (minisign.exitCode() != 0)
        throw InstallError(QStringLiteral("La signature ne correspond pas : %1")
                               .arg(QString::fromUtf8(minisign.readAllStandardError().trimmed())));
    const QByteArray text = signature;
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith("trusted comment: "))
            return QString::fromUtf8(line.mid(17).trimmed());
    throw InstallError(QStringLiteral("pas de commentaire"));
}
