#pragma once

#include <QByteArrayView>
#include <array>

// PBKDF2-HMAC-SHA256 (RFC 8018) giving one block of 32 bytes, the store's key. The same result
// as OpenSSL's PKCS5_PBKDF2_HMAC, in about half its time: the HMAC's inner and outer states
// after their padded keys are computed once and copied for each iteration, where OpenSSL's
// generic code makes and frees hash contexts for each. `iterations` is at least 1.
std::array<unsigned char, 32> pbkdf2HmacSha256(QByteArrayView secret, QByteArrayView salt,
                                               int iterations);
