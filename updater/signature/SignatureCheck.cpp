/*
 * Verifies minisign signatures, with OpenSSL for Ed25519 and FileDigest for the file's digest.
 * verifyFileSignature parses the signature, streams the file into a digest and passes both to
 * verifySignature, which shares its key id and comment checks with verifyTrustedComment. A failed
 * check throws SignatureError with its own reason, so a returned comment means that the checks of
 * that function held.
 */
#include "updater/signature/SignatureCheck.h"

#include "updater/signature/SignatureError.h"

#include <QFile>
#include <memory>
#include <openssl/evp.h>

namespace {

// The file is read in pieces of this size, so memory use does not grow with its length.
constexpr qint64 kReadBytes = 64 * 1024;

// These deleters let unique_ptr release the OpenSSL objects on every way out of ed25519Verifies.
struct PublicKeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct VerifyContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Whether `signature` is the Ed25519 signature of `message` under `key`.
bool ed25519Verifies(const std::array<unsigned char, 32>& key,
                     const std::array<unsigned char, 64>& signature, const QByteArray& message) {
    const std::unique_ptr<EVP_PKEY, PublicKeyDeleter> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    const std::unique_ptr<EVP_MD_CTX, VerifyContextDeleter> context(EVP_MD_CTX_new());
    // A failure to set up OpenSSL counts as a signature that does not hold. The digest argument
    // stays null because Ed25519 does its own hashing and OpenSSL accepts no other digest for it.
    if (!publicKey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    // The result can also be negative on an error, so only 1 is taken as success.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            static_cast<std::size_t>(message.size())) == 1;
}

template <std::size_t size> QByteArray bytesOf(const std::array<unsigned char, size>& array) {
    return QByteArray(reinterpret_cast<const char*>(array.data()), static_cast<qsizetype>(size));
}

[[noreturn]] void refuseUnreadable(const QString& path, const QFile& file) {
    throw SignatureError(
        SignatureError::Reason::UnreadableFile,
        QStringLiteral("Le fichier %1 ne peut pas être lu (%2).").arg(path, file.errorString()));
}

} // namespace

namespace {

// Run before any Ed25519 check: otherwise a signature made with another key would be reported as
// an altered file.
void checkKeyId(const MinisignSignature& signature, const MinisignPublicKey& key) {
    if (signature.keyId() != key.keyId())
        throw SignatureError(SignatureError::Reason::WrongKey,
                             QStringLiteral("La signature a été faite avec une autre clé (%1) "
                                            "que la clé publique de confiance (%2).")
                                 .arg(keyIdText(signature.keyId()), keyIdText(key.keyId())));
}

QString checkedTrustedComment(const MinisignSignature& signature, const MinisignPublicKey& key) {
    // The signed message is the 64 signature bytes followed by the comment, so a 20-byte comment
    // gives 84 bytes. This ties the comment to that one signature.
    if (!ed25519Verifies(key.key(), signature.globalSignature(),
                         bytesOf(signature.signature()) + signature.trustedComment()))
        throw SignatureError(SignatureError::Reason::BadGlobalSignature,
                             QStringLiteral("Le commentaire de confiance de la signature n'est "
                                            "pas celui qui a été signé."));
    return QString::fromUtf8(signature.trustedComment());
}

} // namespace

QString verifySignature(const MinisignSignature& signature, const MinisignPublicKey& key,
                        const FileDigest::Value& fileDigest) {
    checkKeyId(signature, key);
    // The message verified is the 64-byte digest itself, not the file's content.
    if (!ed25519Verifies(key.key(), signature.signature(), bytesOf(fileDigest)))
        throw SignatureError(SignatureError::Reason::AlteredFile,
                             QStringLiteral("Le fichier n'est pas celui qui a été signé : il a "
                                            "été modifié, tronqué ou remplacé."));
    return checkedTrustedComment(signature, key);
}

// This says nothing about the file: signature() has not been compared with any digest yet.
QString verifyTrustedComment(const MinisignSignature& signature, const MinisignPublicKey& key) {
    checkKeyId(signature, key);
    return checkedTrustedComment(signature, key);
}

QString verifyFileSignature(const QString& filePath, const QByteArray& signatureText,
                            const MinisignPublicKey& key) {
    // Parsed first, so a malformed signature is refused before the file is opened.
    const MinisignSignature signature = MinisignSignature::parse(signatureText);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        refuseUnreadable(filePath, file);
    FileDigest digest;
    for (;;) {
        const QByteArray piece = file.read(kReadBytes);
        // read gives an empty piece both at the end and on an error. Testing the error first keeps
        // a failed read from passing for the end of the file.
        if (file.error() != QFileDevice::NoError)
            refuseUnreadable(filePath, file);
        if (piece.isEmpty())
            break;
        digest.update(piece);
    }
    // A file of 150,000 bytes arrives as pieces of 65,536, 65,536 and 18,928, then an empty one
    // that ends the loop.
    return verifySignature(signature, key, digest.finish());
}

QByteArray readSignatureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuseUnreadable(path, file);
    // The one extra byte tells a text of exactly 4096 bytes, which is accepted, from a longer one,
    // which shows up as 4097.
    const QByteArray text = file.read(MinisignSignature::kMaxTextBytes + 1);
    if (file.error() != QFileDevice::NoError)
        refuseUnreadable(path, file);
    if (text.size() > MinisignSignature::kMaxTextBytes)
        throw SignatureError(SignatureError::Reason::MalformedSignature,
                             QStringLiteral("La signature %1 dépasse %2 octets.")
                                 .arg(path)
                                 .arg(MinisignSignature::kMaxTextBytes));
    return text;
}
