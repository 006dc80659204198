#pragma once

#include <QString>
#include <array>

// The 8 bytes that name a minisign key pair, as stored in keys and signatures.
using MinisignKeyId = std::array<unsigned char, 8>;

// A key id as minisign shows it ("public key C3CB4426CB299FA2"): upper-case hexadecimal, last
// stored byte first.
QString keyIdText(const MinisignKeyId& keyId);

// A minisign public key: the base64 line that `minisign -G` writes into the public key file
// (under its "untrusted comment:" line), which holds the algorithm "Ed", the key id and the
// 32-byte Ed25519 key.
class MinisignPublicKey {
public:
    // Blanks around the line are ignored. Throws SignatureError (MalformedKey) for anything
    // else: not base64, not 42 bytes, another algorithm.
    static MinisignPublicKey parse(const QString& line);

    const MinisignKeyId& keyId() const { return keyId_; }
    const std::array<unsigned char, 32>& key() const { return key_; }

private:
    MinisignPublicKey() = default;

    MinisignKeyId keyId_{};
    std::array<unsigned char, 32> key_{};
};
