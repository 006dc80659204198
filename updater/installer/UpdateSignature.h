#pragma once

#include "updater/signature/MinisignKey.h"

#include <QByteArray>
#include <QString>

// An update's signature as the installer reads it: checked against the operator's public key
// (minisign's "RW..." line) before the file it signs is touched, so that a signature of the
// wrong form, by another key or with a trusted comment that is not the signed one costs no copy
// of the file; the copy itself is checked afterwards.
class UpdateSignature {
public:
    // Reads the text of a ".minisig" file. Throws InstallError with the reason: not a key, not
    // a signature or minisign's older form, another key, a trusted comment not signed.
    static UpdateSignature read(const QByteArray& text, const QString& publicKey);

    // The signed trusted comment.
    const QString& trustedComment() const { return trustedComment_; }

    // Throws InstallError when the file at `path` is not the one that was signed.
    void checkFile(const QString& path) const;

private:
    UpdateSignature(QByteArray text, const MinisignPublicKey& key, QString trustedComment);

    QByteArray text_;
    MinisignPublicKey key_;
    QString trustedComment_;
};
