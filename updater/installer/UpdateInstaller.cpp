#include "updater/installer/UpdateInstaller.h"

#include "updater/installer/DebianPackages.h"
#include "updater/installer/SharedUpdateFolder.h"
#include "updater/installer/StagingFolder.h"
#include "updater/signature/MinisignSignature.h"

#include <cstdio>

namespace {

const QString kPackageName = QStringLiteral("tampileur");
const QString kSignatureSuffix = QStringLiteral(".minisig");
const QString kRequestSuffix = QStringLiteral(".request");
const QString kResultSuffix = QStringLiteral(".result");
// A release of the programs weighs a few megabytes.
constexpr off_t kMaxPackageBytes = off_t{512} * 1024 * 1024;
constexpr off_t kMaxSignatureBytes = MinisignSignature::kMaxTextBytes;

// The suffixes the folder gives a file's companions must still fit in a file name.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) &&
           !name.contains(QLatin1Char('/')) && name.toUtf8().size() <= 200;
}

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

UpdateInstaller::UpdateInstaller(const SharedUpdateFolder& folder, const DebianPackages& packages,
                                 SignatureCheck checkSignature, QString publicKey,
                                 QString keyProblem)
    : folder_(folder)
    , packages_(packages)
    , checkSignature_(std::move(checkSignature))
    , publicKey_(std::move(publicKey))
    , keyProblem_(std::move(keyProblem)) {}

bool UpdateInstaller::handleWaitingRequests() {
    bool allHandled = true;
    for (const QString& name : folder_.requestedNames()) {
        try {
            if (const std::optional<InstallRecord> record = handle(name))
                say(record->summary());
        } catch (const InstallError& error) {
            say(QStringLiteral("%1 : %2").arg(name, QString::fromUtf8(error.what())));
            allHandled = false;
        }
    }
    return allHandled;
}

std::optional<InstallRecord> UpdateInstaller::handle(const QString& name) {
    if (!folder_.remove(name + kRequestSuffix))
        return std::nullopt;
    if (!isPlainName(name)) {
        // Hidden or too long for its companions' names: not a file the updater leaves.
        InstallRecord record;
        record.file = name;
        record.reason =
            QStringLiteral("Le nom « %1 » n'est pas un simple nom de fichier.").arg(name);
        return record;
    }
    InstallRecord record;
    try {
        record = install(name);
    } catch (const InstallError& error) {
        // The installer's own means failed (its working folder, a package tool): update.sh
        // still gets its answer.
        record.outcome = InstallRecord::Outcome::Failed;
        record.file = name;
        record.reason = QString::fromUtf8(error.what());
    }
    folder_.remove(name);
    folder_.remove(name + kSignatureSuffix);
    folder_.publish(name + kResultSuffix, record.text());
    return record;
}

InstallRecord UpdateInstaller::install(const QString& name) {
    InstallRecord record;
    record.file = name;
    record.installedBefore = packages_.installedVersion(kPackageName);
    record.installedAfter = record.installedBefore;
    const auto refuse = [&](const QString& reason) {
        record.outcome = InstallRecord::Outcome::Refused;
        record.reason = reason;
        return record;
    };
    if (publicKey_.isEmpty())
        return refuse(keyProblem_);

    StagingFolder staging;
    QString package;
    QByteArray signature;
    try {
        // The copy is what is checked and installed; the folder's file may change meanwhile.
        const FileDescriptor file = folder_.openFile(name, kMaxPackageBytes);
        package = staging.copy(file.get(), kMaxPackageBytes, QStringLiteral("update.deb"), name);
        const QString signatureName = name + kSignatureSuffix;
        const FileDescriptor signatureFile = folder_.openFile(signatureName, kMaxSignatureBytes);
        signature = readAll(signatureFile.get(), kMaxSignatureBytes, signatureName);
    } catch (const InstallError& error) {
        return refuse(QString::fromUtf8(error.what()));
    }
    // Gone from the shared folder before anything else, whatever comes of the checks.
    folder_.remove(name);
    folder_.remove(name + kSignatureSuffix);

    try {
        const QString comment = checkSignature_(package, signature, publicKey_);
        const std::optional<UpdateComment> signedFor = UpdateComment::parse(comment);
        if (!signedFor)
            return refuse(QStringLiteral("Le commentaire signé « %1 » n'a pas la forme « product=… "
                                         "version=… file=… ».")
                              .arg(comment));
        if (signedFor->file != name)
            return refuse(QStringLiteral("La signature est celle du fichier « %1 », pas de « %2 ».")
                              .arg(signedFor->file, name));
        const QString packageName = packages_.field(package, QStringLiteral("Package"));
        record.offered = packages_.field(package, QStringLiteral("Version"));
        if (packageName != kPackageName)
            return refuse(QStringLiteral("Le paquet « %1 » n'est pas « %2 ».")
                              .arg(packageName, kPackageName));
        if (signedFor->version != record.offered)
            return refuse(QStringLiteral("La signature est celle de la version « %1 », le paquet "
                                         "est en version « %2 ».")
                              .arg(signedFor->version, record.offered));
        if (record.installedBefore.isEmpty())
            return refuse(QStringLiteral("Le paquet « %1 » n'est pas installé : une mise à jour ne "
                                         "l'installe pas.")
                              .arg(kPackageName));
        if (!packages_.isLater(record.offered, record.installedBefore))
            return refuse(QStringLiteral("La version %1 n'est pas plus récente que la version "
                                         "installée %2.")
                              .arg(record.offered, record.installedBefore));
    } catch (const InstallError& error) {
        return refuse(QString::fromUtf8(error.what()));
    }

    try {
        packages_.install(package);
    } catch (const InstallError& error) {
        record.reason = QString::fromUtf8(error.what());
    }
    record.installedAfter = packages_.installedVersion(kPackageName);
    if (record.installedAfter == record.offered) {
        record.outcome = InstallRecord::Outcome::Installed;
        record.reason.clear();
    } else {
        record.outcome = InstallRecord::Outcome::Failed;
        if (record.reason.isEmpty())
            record.reason = QStringLiteral("Après l'installation, la version installée est « %1 ».")
                                .arg(record.installedAfter);
    }
    return record;
}
