#include "validation/store/KeyDerivation.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

QByteArray hex(const std::array<unsigned char, 32>& key) {
    return QByteArray(reinterpret_cast<const char*>(key.data()), key.size()).toHex();
}

QByteArray openSslKey(const QByteArray& secret, const QByteArray& salt, int iterations) {
    std::array<unsigned char, 32> key{};
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                                reinterpret_cast<const unsigned char*>(salt.constData()),
                                static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                static_cast<int>(key.size()), key.data()),
              1);
    return hex(key);
}

// RFC 7914's PBKDF2-HMAC-SHA256 vectors, their first 32 bytes.
TEST(KeyDerivation, GivesThePublishedKeys) {
    EXPECT_EQ(hex(pbkdf2HmacSha256("passwd", "salt", 1)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    EXPECT_EQ(hex(pbkdf2HmacSha256("Password", "NaCl", 80000)),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56");
}

struct DerivationCase {
    const char* why;
    QByteArray secret;
    QByteArray salt;
    int iterations;
};

// Every store ever written was keyed by OpenSSL's function: the keys must stay the same.
TEST(KeyDerivation, GivesOpenSslsKeys) {
    const DerivationCase cases[] = {
        {"the store's own parameters", "k7m2p9x4q", "Astrelin/Tampileur/store-key/1", 100000},
        {"no password at all", "", "Astrelin/Tampileur/store-key/1", 1000},
        {"a password of exactly one block", QByteArray(64, 'p'), "salt", 10},
        {"a password longer than a block is hashed first", QByteArray(65, 'p'), "salt", 10},
        {"a password in UTF-8", QStringLiteral("mot-de-passe-été").toUtf8(), "salt", 10},
        {"a salt longer than a block", "password", QByteArray(200, 's'), 10},
        {"a single iteration", "password", "salt", 1},
    };
    for (const DerivationCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(hex(pbkdf2HmacSha256(c.secret, c.salt, c.iterations)),
                  openSslKey(c.secret, c.salt, c.iterations));
    }
}

} // namespace
