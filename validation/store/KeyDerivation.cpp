#include "validation/store/KeyDerivation.h"

// The SHA-256 functions on a caller's context, which the iterations copy: deprecated in
// OpenSSL 3 in favour of EVP contexts, which cannot be copied without an allocation.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace {

constexpr std::size_t kBlockBytes = SHA256_CBLOCK;
constexpr std::size_t kDigestBytes = SHA256_DIGEST_LENGTH;

// Wipes the contexts, which hold the password's padded forms, when the derivation ends.
class WipedContexts {
public:
    ~WipedContexts() { OPENSSL_cleanse(this, sizeof *this); }

    SHA256_CTX inner{};
    SHA256_CTX outer{};
    SHA256_CTX work{};
    std::array<unsigned char, kBlockBytes> key{};
    std::array<unsigned char, kDigestBytes> block{};
};

// HMAC(key, message) from the contexts after the padded keys.
void hmac(WipedContexts& state, const unsigned char* message, std::size_t size,
          unsigned char* result) {
    state.work = state.inner;
    SHA256_Update(&state.work, message, size);
    SHA256_Final(result, &state.work);
    state.work = state.outer;
    SHA256_Update(&state.work, result, kDigestBytes);
    SHA256_Final(result, &state.work);
}

} // namespace

std::array<unsigned char, 32> pbkdf2HmacSha256(QByteArrayView secret, QByteArrayView salt,
                                               int iterations) {
    WipedContexts state;
    // A key longer than a block is hashed first, as HMAC says.
    const auto* secretBytes = reinterpret_cast<const unsigned char*>(secret.data());
    if (static_cast<std::size_t>(secret.size()) > kBlockBytes)
        SHA256(secretBytes, static_cast<std::size_t>(secret.size()), state.key.data());
    else
        std::copy(secretBytes, secretBytes + secret.size(), state.key.begin());
    std::array<unsigned char, kBlockBytes> pad{};
    for (std::size_t i = 0; i < kBlockBytes; ++i)
        pad[i] = state.key[i] ^ 0x36;
    SHA256_Init(&state.inner);
    SHA256_Update(&state.inner, pad.data(), pad.size());
    for (std::size_t i = 0; i < kBlockBytes; ++i)
        pad[i] = state.key[i] ^ 0x5C;
    SHA256_Init(&state.outer);
    SHA256_Update(&state.outer, pad.data(), pad.size());
    OPENSSL_cleanse(pad.data(), pad.size());

    // U1 = HMAC(secret, salt || INT(1)); the key is U1 ^ U2 ^ ... ^ Uc.
    static constexpr unsigned char kFirstBlock[] = {0, 0, 0, 1};
    state.work = state.inner;
    SHA256_Update(&state.work, salt.data(), static_cast<std::size_t>(salt.size()));
    SHA256_Update(&state.work, kFirstBlock, sizeof kFirstBlock);
    SHA256_Final(state.block.data(), &state.work);
    state.work = state.outer;
    SHA256_Update(&state.work, state.block.data(), kDigestBytes);
    SHA256_Final(state.block.data(), &state.work);
    std::array<unsigned char, 32> key = state.block;
    for (int i = 1; i < iterations; ++i) {
        hmac(state, state.block.data(), kDigestBytes, state.block.data());
        for (std::size_t j = 0; j < kDigestBytes; ++j)
            key[j] ^= state.block[j];
    }
    return key;
}
