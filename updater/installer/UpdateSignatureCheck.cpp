/*
 * Parses the key and verifies the file's signature in one call, turning a SignatureError from
 * either step into an InstallError, so that callers have one type to catch.
 */
#include "updater/installer/UpdateSignatureCheck.h"

#include "updater/installer/SharedUpdateFolder.h"
#include "updater/signature/SignatureCheck.h"
#include "updater/signature/SignatureError.h"

QString verifiedTrustedComment(const QString& file, const QByteArray& signature,
                               const QString& publicKey) {
    try {
        return verifyFileSignature(file, signature, MinisignPublicKey::parse(publicKey));
    } catch (const SignatureError& error) {
        throw InstallError(QString::fromUtf8(error.what()));
    }
}
