/*
 * Splits the text of a minisign signature file into its fields and checks their form, not whether
 * the signatures hold. parse limits the size, cuts the text into lines, then tests the four lines
 * in order, with base64Line decoding the second and fourth. The object is filled only once all
 * tests have passed, so a caller never receives a partial signature.
 */
#include "updater/signature/MinisignSignature.h"

#include "updater/signature/SignatureError.h"

#include <QList>
#include <algorithm>

namespace {

// Both prefixes end with a space, so a line that stops at the colon is refused.
const QByteArray kUntrustedPrefix = QByteArrayLiteral("untrusted comment: ");
const QByteArray kTrustedPrefix = QByteArrayLiteral("trusted comment: ");
constexpr qsizetype kSignatureLineBytes = 2 + 8 + 64;
constexpr qsizetype kGlobalSignatureBytes = 64;

[[noreturn]] void refuse(const QString& detail) {
    throw SignatureError(
        SignatureError::Reason::MalformedSignature,
        QStringLiteral("La signature n'est pas une signature minisign : %1.").arg(detail));
}

// The lines of the text without their CR, trailing empty lines dropped.
QList<QByteArray> signatureLines(const QByteArray& text) {
    // A text ending in LF yields one empty last item, and an empty text yields a single empty
    // item; the loop below removes both.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Only the end is trimmed: an empty line between the others stays and makes the count in parse
    // wrong.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray base64Line(const QByteArray& line, qsizetype expectedBytes, const QString& what) {
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        line, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedBytes)
        refuse(QStringLiteral("%1 n'est pas une ligne de %2 octets en base64")
                   .arg(what)
                   .arg(expectedBytes));
    return decoded.decoded;
}

template <std::size_t size>
void copyBytes(const QByteArray& bytes, qsizetype from, std::array<unsigned char, size>& to) {
    // Nothing is checked here: the caller must know that bytes holds at least from + size bytes,
    // which base64Line's exact length ensures.
    std::copy_n(reinterpret_cast<const unsigned char*>(bytes.constData()) + from, size, to.begin());
}

} // namespace

MinisignSignature MinisignSignature::parse(const QByteArray& text) {
    if (text.size() > kMaxTextBytes)
        refuse(QStringLiteral("plus de %1 octets").arg(kMaxTextBytes));
    const QList<QByteArray> lines = signatureLines(text);
    if (lines.size() != 4)
        refuse(QStringLiteral("%1 lignes au lieu de 4").arg(lines.size()));
    if (!lines.at(0).startsWith(kUntrustedPrefix))
        refuse(QStringLiteral("la première ligne ne commence pas par « untrusted comment: »"));
    const QByteArray signatureLine =
        base64Line(lines.at(1), kSignatureLineBytes, QStringLiteral("la deuxième ligne"));
    // The comparison is case-sensitive, and case alone separates the two forms. Both decode to 74
    // bytes, so the older one gets this far and can be given its own reason.
    if (signatureLine.startsWith("Ed"))
        throw SignatureError(
            SignatureError::Reason::LegacyForm,
            QStringLiteral("La signature est de l'ancienne forme de minisign, qui signe le "
                           "fichier lui-même et non son empreinte : elle est refusée. Signez le "
                           "fichier sans l'option -l de minisign."));
    if (!signatureLine.startsWith("ED"))
        refuse(QStringLiteral("l'algorithme n'est pas « ED »"));
    if (!lines.at(2).startsWith(kTrustedPrefix))
        refuse(QStringLiteral("la troisième ligne ne commence pas par « trusted comment: »"));
    const QByteArray globalSignature =
        base64Line(lines.at(3), kGlobalSignatureBytes, QStringLiteral("la quatrième ligne"));

    MinisignSignature signature;
    copyBytes(signatureLine, 2, signature.keyId_);
    // In the 74 bytes, 0-1 are the algorithm, 2-9 the key id and 10-73 the signature.
    copyBytes(signatureLine, 2 + 8, signature.signature_);
    // Kept as raw bytes, without trimming or decoding, because the global signature covers exactly
    // these bytes.
    signature.trustedComment_ = lines.at(2).mid(kTrustedPrefix.size());
    copyBytes(globalSignature, 0, signature.globalSignature_);
    return signature;
}
