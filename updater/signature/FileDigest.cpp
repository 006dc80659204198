/*
 * Computes an unkeyed 64-byte BLAKE2b digest in steps: the constructor starts the state, update
 * feeds it, and finish writes the value and drops the state.
 */
#include "updater/signature/FileDigest.h"

#include <sodium.h>
#include <stdexcept>

FileDigest::FileDigest()
    : state_(std::make_unique<crypto_generichash_blake2b_state>()) {
    // sodium_init chooses the implementations for this processor; it may run more than once.
    if (sodium_init() < 0 ||
        crypto_generichash_blake2b_init(state_.get(), nullptr, 0, std::tuple_size_v<Value>) != 0)
        throw std::runtime_error("BLAKE2b-512 is not available");
}

// Defined here because unique_ptr needs the complete state type, which sodium.h provides, to
// delete it.
FileDigest::~FileDigest() = default;

void FileDigest::update(QByteArrayView bytes) {
    if (!state_ || crypto_generichash_blake2b_update(
                       state_.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       static_cast<unsigned long long>(bytes.size())) != 0)
        throw std::runtime_error("BLAKE2b-512 digest failed");
}

FileDigest::Value FileDigest::finish() {
    Value value{};
    if (!state_ || crypto_generichash_blake2b_final(state_.get(), value.data(), value.size()) != 0)
        throw std::runtime_error("BLAKE2b-512 digest failed");
    // The null pointer marks the object as spent; update and finish both test it first.
    state_.reset();
    return value;
}
