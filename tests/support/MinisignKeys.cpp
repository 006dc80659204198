/*
 * Runs the minisign program to make a key pair and to sign files with it, passing everything
 * through files in a temporary folder. The constructor must have written key.key there before
 * sign() can work, since sign() names that same path. A run that fails or a result that cannot be
 * read ends in an exception.
 */
#include "tests/support/MinisignKeys.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("minisign: cannot read " + path.toStdString());
    return file.readAll();
}

void runMinisign(const QStringList& arguments) {
    QProcess minisign;
    minisign.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    minisign.start(QStringLiteral("minisign"), arguments);
    // Gives minisign end of input at once, so a question it might ask cannot keep the test waiting
    // for an answer.
    minisign.closeWriteChannel();
    // Generous: a 100 MB file on a loaded machine.
    if (!minisign.waitForFinished(300000) || minisign.exitStatus() != QProcess::NormalExit ||
        minisign.exitCode() != 0)
        throw std::runtime_error("minisign " + arguments.join(' ').toStdString() + " failed");
}

} // namespace

MinisignKeys::MinisignKeys() {
    if (!folder_.isValid())
        throw std::runtime_error("minisign: no temporary folder");
    const QString publicFile = folder_.filePath(QStringLiteral("key.pub"));
    // -W leaves the secret key without a password, so that sign() can use it unattended.
    runMinisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), publicFile,
                 QStringLiteral("-s"), folder_.filePath(QStringLiteral("key.key"))});
    // The second line of the public key file: the key itself.
    publicKey_ = QString::fromLatin1(readAll(publicFile).split('\n').value(1).trimmed());
}

QByteArray MinisignKeys::sign(const QString& file, const QString& trustedComment,
                              bool legacy) const {
    const QString signatureFile = folder_.filePath(QStringLiteral("signature.minisig"));
    // Each call writes to the same path; removing the earlier signature ensures that the text read
    // below comes from this run.
    QFile::remove(signatureFile);
    QStringList arguments{QStringLiteral("-S"),
                          QStringLiteral("-s"),
                          folder_.filePath(QStringLiteral("key.key")),
                          QStringLiteral("-m"),
                          file,
                          QStringLiteral("-x"),
                          signatureFile,
                          QStringLiteral("-t"),
                          trustedComment};
    if (legacy)
        arguments << QStringLiteral("-l");
    runMinisign(arguments);
    return readAll(signatureFile);
}
