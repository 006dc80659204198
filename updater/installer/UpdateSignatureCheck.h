#pragma once

#include <QByteArray>
#include <QString>

// Checks the update file at `file` against `signature` (the text of its .minisig) with the
// operator's public key `publicKey` (minisign's "RW..." line): returns the trusted comment when
// the signature holds, throws InstallError with the reason otherwise.
QString verifiedTrustedComment(const QString& file, const QByteArray& signature,
                               const QString& publicKey);
