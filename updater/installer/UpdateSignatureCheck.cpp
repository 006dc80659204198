#include "UpdateSignatureCheck.h"

#include "SharedUpdateFolder.h"
#include "SignatureCheck.h"
#include "SignatureError.h"

QString verifiedTrustedComment(const QString& file, const QByteArray& signature,
                               const QString& publicKey) {
    try {
        return verifyFileSignature(file, signature, MinisignPublicKey::parse(publicKey));
    } catch (const SignatureError& error) {
        throw InstallError(QString::fromUtf8(error.what()));
    }
}
