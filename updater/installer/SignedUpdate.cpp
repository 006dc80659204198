/*
 * Decides whether a handed-over update may be installed, by comparing its name, its signed comment
 * and the package's own fields. SignedUpdate::read() ties the signature to the product and the
 * file name; requireLaterPackage() later ties the package to that signature and to the installed
 * version. The first check that does not hold throws, so its message is the one reported.
 */
#include "updater/installer/SignedUpdate.h"

#include "updater/installer/InstallError.h"
#include "updater/installer/InstallerOutput.h"

#include <algorithm>

namespace {

const QString kProductName = QStringLiteral("Tampileur");
// Room for ".minisig", ".request" and ".result" in a 255-byte file name.
constexpr qsizetype kMaxNameBytes = 200;

} // namespace

// The limit counts UTF-8 bytes, not characters: 100 times "é" is 200 bytes and passes, 101 times
// is refused.
bool isPlainUpdateName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name.toUtf8().size() <= kMaxNameBytes &&
           std::none_of(name.cbegin(), name.cend(), isLineBreaking);
}

SignedUpdate SignedUpdate::read(const QByteArray& text, const QString& publicKey,
                                const QString& name) {
    UpdateSignature signature = UpdateSignature::read(text, publicKey);
    const std::optional<UpdateComment> signedFor = UpdateComment::parse(signature.trustedComment());
    if (!signedFor)
        throw InstallError(QStringLiteral("Le commentaire signé « %1 » n'a pas la forme « "
                                          "product=… version=… file=… ».")
                               .arg(signature.trustedComment()));
    if (signedFor->product != kProductName)
        throw InstallError(
            QStringLiteral("La signature est celle du produit « %1 », pas de « %2 ».")
                .arg(signedFor->product, kProductName));
    // The name must match exactly, so a validly signed file handed over under another name is
    // refused.
    if (signedFor->file != name)
        throw InstallError(
            QStringLiteral("La signature est celle du fichier « %1 », pas de « %2 ».")
                .arg(signedFor->file, name));
    return SignedUpdate{std::move(signature), *signedFor};
}

void requireLaterPackage(const QString& packageName, const QString& expected,
                         const UpdateComment& signedFor, const QString& offered,
                         const QString& installed,
                         const std::function<bool(const QString&, const QString&)>& isLater) {
    if (packageName != expected)
        throw InstallError(
            QStringLiteral("Le paquet « %1 » n'est pas « %2 ».").arg(packageName, expected));
    // Compared as text, not as versions: "1.2" signed and "1.2-1" in the package is a refusal.
    if (signedFor.version != offered)
        throw InstallError(QStringLiteral("La signature est celle de la version « %1 », le paquet "
                                          "est en version « %2 ».")
                               .arg(signedFor.version, offered));
    // An empty version means not installed. This comes before isLater(), which needs two real
    // versions to compare.
    if (installed.isEmpty())
        throw InstallError(QStringLiteral("Le paquet « %1 » n'est pas installé : une mise à jour "
                                          "ne l'installe pas.")
                               .arg(expected));
    // The order of the arguments matters: swapped, older versions would be let through and newer
    // ones refused.
    if (!isLater(offered, installed))
        throw InstallError(QStringLiteral("La version %1 n'est pas plus récente que la version "
                                          "installée %2.")
                               .arg(offered, installed));
}
