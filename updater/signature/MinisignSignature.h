#pragma once

#include "updater/signature/MinisignKey.h"

#include <QByteArray>
#include <array>

// A minisign signature file (".minisig"), four lines:
//
//   untrusted comment: <free text, not signed>
//   <base64: algorithm "ED", key id (8 bytes), Ed25519 signature of the file's BLAKE2b-512 (64)>
//   trusted comment: <text>
//   <base64: Ed25519 signature of the 64 signature bytes followed by the trusted comment's text>
//
// Lines end with LF (a CR before it is ignored); nothing but empty lines may follow.
class MinisignSignature {
public:
    // No signature file is larger; a larger text is refused without being read further.
    static constexpr qsizetype kMaxTextBytes = 4096;

    // Throws SignatureError: LegacyForm for minisign's older form (algorithm "Ed", the file
    // itself signed rather than its digest), MalformedSignature for anything else that is not
    // a prehashed signature as above.
    static MinisignSignature parse(const QByteArray& text);

    const MinisignKeyId& keyId() const { return keyId_; }
    const std::array<unsigned char, 64>& signature() const { return signature_; }
    // The trusted comment's bytes, without "trusted comment: " and the line end.
    const QByteArray& trustedComment() const { return trustedComment_; }
    const std::array<unsigned char, 64>& globalSignature() const { return globalSignature_; }

private:
    MinisignSignature() = default;

    MinisignKeyId keyId_{};
    std::array<unsigned char, 64> signature_{};
    QByteArray trustedComment_;
    std::array<unsigned char, 64> globalSignature_{};
};
