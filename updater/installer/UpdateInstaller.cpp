/*
 * Turns each claimed request into an installation attempt and a published record.
 * handleWaitingRequests() claims the requests, completes an interrupted installation and passes
 * each claim to handle(), which calls install() and publishes what it returns. Errors about the
 * update itself become a refusal inside install(); errors of the installer's own means leave it
 * and are recorded by handle() as a failure.
 */
#include "updater/installer/UpdateInstaller.h"

#include "updater/installer/ClaimedRequests.h"
#include "updater/installer/DebianPackages.h"
#include "updater/installer/InstallError.h"
#include "updater/installer/InstallerOutput.h"
#include "updater/installer/SignedUpdate.h"
#include "updater/installer/StagingFolder.h"
#include "updater/installer/UpdateFolders.h"
#include "updater/signature/MinisignSignature.h"

#include <QStringDecoder>

namespace {

const QString kPackageName = QStringLiteral("tampileur");
constexpr off_t kMaxSignatureBytes = MinisignSignature::kMaxTextBytes;

// The name as the updater gives it, when the folder's bytes are one.
std::optional<QString> plainName(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of keeping it
    // for a next call. hasError() is meaningful only after the decoding.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = decoder(bytes);
    if (decoder.hasError() || !isPlainUpdateName(name))
        return std::nullopt;
    return name;
}

} // namespace

// The folders and packages are kept by reference, so they must outlive this object.
UpdateInstaller::UpdateInstaller(const UpdateFolders& folders, const DebianPackages& packages,
                                 QString publicKey, QString keyProblem)
    : folders_(folders)
    , packages_(packages)
    , publicKey_(std::move(publicKey))
    , keyProblem_(std::move(keyProblem)) {}

bool UpdateInstaller::handleWaitingRequests() {
    const QList<ClaimedRequest> claims = folders_.claimRequests();
    if (claims.isEmpty())
        return true;
    // Reached only when a request is waiting. It comes before the first install(), so
    // installedVersion() there sees the completed state.
    if (const std::optional<QString> recovery = packages_.finishInterrupted()) {
        recovery_ = *recovery;
        say(recovery_);
    }
    return handleClaimedRequests(
        claims,
        [this](const ClaimedRequest& claim) {
            // A refused or failed update still counts as handled here, because its record tells
            // the outcome.
            handle(claim);
            return true;
        },
        [this](const ClaimedRequest& claim) { return folders_.release(claim); });
}

void UpdateInstaller::handle(const ClaimedRequest& request) {
    const std::optional<QString> name = plainName(request.name);
    if (!name) {
        sayNotAPlainName(request.name);
        return;
    }
    InstallRecord record;
    try {
        record = install(*name);
    } catch (const InstallError& error) {
        // The installer's own means failed (its working folder, a package tool): update.sh
        // still gets its answer.
        record.outcome = InstallRecord::Outcome::Failed;
        record.file = *name;
        record.reason = QString::fromUtf8(error.what());
    }
    // Set after the try block, as install() returns a record of its own that would replace it.
    record.recovery = recovery_;
    publishOutcome(folders_, record);
}

InstallRecord UpdateInstaller::install(const QString& name) {
    // Outside the try block below, like the staging folder: a failure here is not the update's
    // fault and goes to handle().
    InstallRecord record = InstallRecord::forUpdate(name, packages_.installedVersion(kPackageName));
    if (publicKey_.isEmpty())
        return record.refused(keyProblem_);

    // Lives until the function returns, so the copy is still there while the package is being
    // installed.
    StagingFolder staging;
    try {
        // The signature first: one that does not hold costs no copy of the file.
        const QString signatureName = name + kSignatureSuffix;
        const FileDescriptor signatureFile =
            folders_.openDownload(signatureName, kMaxSignatureBytes);
        const SignedUpdate signedUpdate = SignedUpdate::read(
            readAll(signatureFile.get(), kMaxSignatureBytes, signatureName), publicKey_, name);

        // The copy is what is checked and installed; the folder's file may change meanwhile.
        const FileDescriptor file = folders_.openDownload(name, kMaxUpdateBytes);
        const QString package =
            staging.copy(file.get(), kMaxUpdateBytes, QStringLiteral("update.deb"), name);
        // The package tools read the copy only after its signature holds, hence before the first
        // field().
        signedUpdate.signature.checkFile(package);

        // Stored before the comparison, so that a refusal also tells which version was offered.
        record.offered = packages_.field(package, QStringLiteral("Version"));
        requireLaterPackage(packages_.field(package, QStringLiteral("Package")), kPackageName,
                            signedUpdate.comment, record.offered, record.installedBefore,
                            [this](const QString& candidate, const QString& than) {
                                return packages_.isLater(candidate, than);
                            });

        try {
            packages_.install(package);
        } catch (const InstallError& error) {
            // Not a refusal: the attempt was made, so control goes on to conclude() with the
            // version installed afterwards.
            record.reason = QString::fromUtf8(error.what());
        }
    } catch (const InstallError& error) {
        return record.refused(QString::fromUtf8(error.what()));
    }
    record.conclude(packages_.installedVersion(kPackageName));
    return record;
}
