/*
 * Holds a signature whose trusted comment has already been verified, and later checks a file
 * against it. The private constructor leaves read() as the way to build one from text, so
 * checkFile() works with the key used for the comment. Both turn a SignatureError into an
 * InstallError with the same text.
 */
#include "updater/installer/UpdateSignature.h"

#include "updater/installer/InstallError.h"
#include "updater/signature/MinisignSignature.h"
#include "updater/signature/SignatureCheck.h"
#include "updater/signature/SignatureError.h"

UpdateSignature::UpdateSignature(QByteArray text, const MinisignPublicKey& key,
                                 QString trustedComment)
    : text_(std::move(text))
    , key_(key)
    , trustedComment_(std::move(trustedComment)) {}

UpdateSignature UpdateSignature::read(const QByteArray& text, const QString& publicKey) {
    try {
        const MinisignPublicKey key = MinisignPublicKey::parse(publicKey);
        QString comment = verifyTrustedComment(MinisignSignature::parse(text), key);
        return UpdateSignature(text, key, std::move(comment));
    } catch (const SignatureError& error) {
        throw InstallError(QString::fromUtf8(error.what()));
    }
}

void UpdateSignature::checkFile(const QString& path) const {
    try {
        // Takes the signature's original text, which is why text_ is kept beside the comment.
        verifyFileSignature(path, text_, key_);
    } catch (const SignatureError& error) {
        throw InstallError(QString::fromUtf8(error.what()));
    }
}
