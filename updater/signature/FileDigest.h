#pragma once

#include <QByteArrayView>
#include <array>
#include <memory>

struct crypto_generichash_blake2b_state;

// The BLAKE2b-512 digest of a file, fed piece by piece while the file streams, as minisign's
// prehashed signatures sign it. Computed with libsodium, minisign's own library: its BLAKE2b
// uses the processor's vector instructions, about 2.5 times OpenSSL's pace.
class FileDigest {
public:
    using Value = std::array<unsigned char, 64>;

    // Throws std::runtime_error when the system's crypto library cannot compute it.
    FileDigest();
    ~FileDigest();
    FileDigest(const FileDigest&) = delete;
    FileDigest& operator=(const FileDigest&) = delete;

    void update(QByteArrayView bytes);
    // The digest of everything fed so far; the object is then spent (further use throws).
    Value finish();

private:
    // Nothing once spent.
    std::unique_ptr<crypto_generichash_blake2b_state> state_;
};
