#pragma once

#include <QByteArrayView>
#include <array>
#include <memory>

struct evp_md_ctx_st;

// The BLAKE2b-512 digest of a file, fed piece by piece while the file streams, as minisign's
// prehashed signatures sign it.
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
    struct ContextDeleter {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextDeleter> context_;
};
