/*
 * Turns the text line of a minisign public key into its id and key bytes, and formats ids for
 * messages. A key is returned only after the line has passed the tests for emptiness, base64,
 * length and algorithm; refuse throws at the first that fails.
 */
#include "updater/signature/MinisignKey.h"

#include "updater/signature/SignatureError.h"

#include <QByteArray>
#include <algorithm>

namespace {

constexpr char kAlgorithm[] = "Ed";
constexpr qsizetype kKeyBytes = 2 + 8 + 32;

[[noreturn]] void refuse(const QString& detail) {
    throw SignatureError(SignatureError::Reason::MalformedKey,
                         QStringLiteral("La clé publique n'est pas une clé publique minisign "
                                        "(la ligne en base64 que « minisign -G » écrit) : %1.")
                             .arg(detail));
}

} // namespace

QString keyIdText(const MinisignKeyId& keyId) {
    QByteArray reversed(reinterpret_cast<const char*>(keyId.data()),
                        static_cast<qsizetype>(keyId.size()));
    // Stored bytes A2 9F B2 CB 26 44 CB C3 come out as C3CB4426CB299FA2.
    std::reverse(reversed.begin(), reversed.end());
    return QString::fromLatin1(reversed.toHex().toUpper());
}

MinisignPublicKey MinisignPublicKey::parse(const QString& line) {
    const QByteArray text = line.trimmed().toUtf8();
    if (text.isEmpty())
        refuse(QStringLiteral("elle est vide"));
    // Without the abort option Qt skips characters that are not base64, and a damaged line could
    // still decode.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        refuse(QStringLiteral("ce n'est pas du base64"));
    // The copies below have no bounds checks and rely on this exact length: bytes 0-1 algorithm,
    // 2-9 id, 10-41 key.
    if (decoded.decoded.size() != kKeyBytes)
        refuse(
            QStringLiteral("%1 octets au lieu de %2").arg(decoded.decoded.size()).arg(kKeyBytes));
    if (!decoded.decoded.startsWith(kAlgorithm))
        refuse(QStringLiteral("l'algorithme n'est pas « Ed »"));
    MinisignPublicKey key;
    const auto* bytes = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    std::copy_n(bytes + 2, key.keyId_.size(), key.keyId_.begin());
    std::copy_n(bytes + 2 + key.keyId_.size(), key.key_.size(), key.key_.begin());
    return key;
}
