#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A minisign key pair made for one test with Debian's minisign, without a password, and the
// signatures it makes. Throws std::runtime_error when minisign fails.
class MinisignKeys {
public:
    MinisignKeys();

    // The public key line, as an installation's UpdatePublicKey holds it.
    QString publicKey() const { return publicKey_; }

    // The text of the signature file for `file`, with this trusted comment; in minisign's older
    // form (the file itself signed, not its digest) when `legacy`.
    QByteArray sign(const QString& file, const QString& trustedComment, bool legacy = false) const;

private:
    QTemporaryDir folder_;
    QString publicKey_;
};
