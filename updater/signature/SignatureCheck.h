#pragma once

#include "updater/signature/FileDigest.h"
#include "updater/signature/MinisignKey.h"
#include "updater/signature/MinisignSignature.h"

#include <QByteArray>
#include <QString>

// Checks a prehashed minisign signature against the trusted public key, in this order: the
// signature's key id is the key's, the Ed25519 signature of the file's BLAKE2b-512 digest
// holds, and the global signature over the signature and its trusted comment holds. Returns
// the trusted comment (UTF-8) only when all three hold; throws SignatureError otherwise
// (WrongKey, AlteredFile, BadGlobalSignature).
QString verifySignature(const MinisignSignature& signature, const MinisignPublicKey& key,
                        const FileDigest::Value& fileDigest);

// The first and last of those checks, which need no file: the trusted comment of a signature by
// the trusted key, read before the file it signs is touched. Throws SignatureError (WrongKey,
// BadGlobalSignature).
QString verifyTrustedComment(const MinisignSignature& signature, const MinisignPublicKey& key);

// The same for a file on disk and the text of its signature file: parses the signature, reads
// the file through the digest, verifies. Throws SignatureError, also UnreadableFile, and the
// parse's MalformedSignature and LegacyForm.
QString verifyFileSignature(const QString& filePath, const QByteArray& signatureText,
                            const MinisignPublicKey& key);

// The text of a signature file, read no further than a signature can be long. Throws
// SignatureError: UnreadableFile, or MalformedSignature when the file is larger.
QByteArray readSignatureFile(const QString& path);
