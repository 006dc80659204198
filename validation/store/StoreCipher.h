#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// The encryption of the store file: the whole SQLite database image under AES-256 in ECB mode,
// with a key derived from the store password by PBKDF2-HMAC-SHA256. Deriving the key is slow on
// purpose, so it happens once, when the cipher is made; the key is wiped when it is destroyed.
class StoreCipher {
public:
    // Images are whole SQLite pages, so their size is always a multiple of this.
    static constexpr qsizetype kBlockSize = 16;

    explicit StoreCipher(const QString& password);
    ~StoreCipher();
    StoreCipher(const StoreCipher&) = delete;
    StoreCipher& operator=(const StoreCipher&) = delete;

    // Both take and give data whose size is a multiple of kBlockSize (no padding: the
    // ciphertext has the size of the image). Throw std::runtime_error if the size is not.
    QByteArray encrypt(const QByteArray& plaintext) const;
    QByteArray decrypt(const QByteArray& ciphertext) const;

private:
    QByteArray transform(const QByteArray& input, bool encrypting) const;

    std::array<unsigned char, 32> key_{};
};
