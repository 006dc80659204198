#pragma once

#include <QString>
#include <stdexcept>

// A key, a signature or a signed file that cannot be trusted. The message is French and says
// why; it never carries a secret (keys are public, key ids are shown as minisign shows them).
class SignatureError : public std::runtime_error {
public:
    enum class Reason {
        // The public key is not a minisign public key line.
        MalformedKey,
        // The signature text is not a minisign signature (or larger than one can be).
        MalformedSignature,
        // minisign's older form, which signs the file itself rather than its digest.
        LegacyForm,
        // Signed with a key other than the trusted one.
        WrongKey,
        // The file is not the one that was signed.
        AlteredFile,
        // The trusted comment (or the signature it goes with) is not the one that was signed.
        BadGlobalSignature,
        // The file to check cannot be read.
        UnreadableFile,
    };

    SignatureError(Reason reason, const QString& message);
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};
