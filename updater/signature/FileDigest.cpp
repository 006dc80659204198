#include "updater/signature/FileDigest.h"

#include <openssl/evp.h>
#include <stdexcept>

void FileDigest::ContextDeleter::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

FileDigest::FileDigest()
    : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_blake2b512(), nullptr) != 1)
        throw std::runtime_error("BLAKE2b-512 is not available");
}

FileDigest::~FileDigest() = default;

void FileDigest::update(QByteArrayView bytes) {
    if (!context_ ||
        EVP_DigestUpdate(context_.get(), bytes.data(), static_cast<std::size_t>(bytes.size())) != 1)
        throw std::runtime_error("BLAKE2b-512 digest failed");
}

FileDigest::Value FileDigest::finish() {
    Value value{};
    unsigned int length = 0;
    if (!context_ || EVP_DigestFinal_ex(context_.get(), value.data(), &length) != 1 ||
        length != value.size())
        throw std::runtime_error("BLAKE2b-512 digest failed");
    context_.reset();
    return value;
}
