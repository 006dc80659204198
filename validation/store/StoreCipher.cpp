#include "validation/store/StoreCipher.h"

#include "validation/store/KeyDerivation.h"

#include <limits>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <stdexcept>

namespace {

// Fixed for the application: every installation derives its key from its own password with
// the same salt, so that any copy of the program opens any store given its password.
constexpr unsigned char kSalt[] = "Astrelin/Tampileur/store-key/1";
constexpr int kIterations = 100000;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

StoreCipher::StoreCipher(const QString& password) {
    QByteArray secret = password.toUtf8();
    key_ = pbkdf2HmacSha256(secret, QByteArrayView(kSalt, sizeof kSalt - 1), kIterations);
    OPENSSL_cleanse(secret.data(), static_cast<size_t>(secret.size()));
}

StoreCipher::~StoreCipher() {
    OPENSSL_cleanse(key_.data(), key_.size());
}

QByteArray StoreCipher::encrypt(const QByteArray& plaintext) const {
    return transform(plaintext, true);
}

QByteArray StoreCipher::decrypt(const QByteArray& ciphertext) const {
    return transform(ciphertext, false);
}

QByteArray StoreCipher::transform(const QByteArray& input, bool encrypting) const {
    if (input.size() % kBlockSize != 0 || input.size() > std::numeric_limits<int>::max())
        throw std::runtime_error("la taille des données ne convient pas au chiffrement");
    const std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    QByteArray output(input.size(), Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    const bool done =
        context &&
        EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, key_.data(), nullptr,
                          encrypting ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
        EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(output.data()), &written,
                         reinterpret_cast<const unsigned char*>(input.constData()),
                         static_cast<int>(input.size())) == 1 &&
        EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(output.data()) + written,
                           &finalWritten) == 1 &&
        written + finalWritten == input.size();
    if (!done)
        throw std::runtime_error("le chiffrement AES a échoué");
    return output;
}
