/*
 * Carries each claimed request from signature check to published record, and picks up an
 * installation that a stop of the service cut short. A request passes through handle, check,
 * install and finish, while a refusal goes from check straight to publish.
 * finishInstallationUnderWay joins that path at finish, with the record rebuilt from the note that
 * install wrote in the claims folder. It has to run before handleWaitingRequests, because claiming
 * requests empties that folder, the note and the checked copy included.
 */
#include "updater/service/MsiUpdateInstaller.h"

#include "common/SettingsText.h"
#include "platform/AtomicFile.h"
#include "platform/win32/WindowsText.h"
#include "updater/installer/ClaimedRequests.h"
#include "updater/installer/InstallError.h"
#include "updater/installer/InstallerOutput.h"
#include "updater/installer/SignedUpdate.h"
#include "updater/service/MsiPackages.h"
#include "updater/service/ServiceFolders.h"
#include "updater/signature/MinisignSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace {

const QString kProductName = QStringLiteral("Tampileur");
// The MSI's UpgradeCode (packaging/windows/tampileur.wxs).
const QString kUpgradeCode = QStringLiteral("{3E239928-2544-4BF2-AB10-3256BEADDC9C}");
// What the claims folder keeps of the installation under way, and the folder of its copy.
const QString kUnderWay = QStringLiteral("installation");
// The dot matters: the note's own name, "installation", does not start with "install.", so
// finishInstallationUnderWay cannot take the note for a work folder.
const QString kWorkPrefix = QStringLiteral("install.");

// The installation under way, as a settings text: the record so far, the work folder, and the
// msiexec process.
QByteArray underWayText(const InstallRecord& record, const QString& work,
                        const MsiPackages::Installation& installation) {
    // finishInstallationUnderWay looks these keys up by name, so the two must change together. The
    // exit code is not kept, since finish reads it from the process.
    return QStringLiteral("File=%1\nInstalledBefore=%2\nOffered=%3\nWork=%4\nProcess=%5\n"
                          "Started=%6\n")
        .arg(record.file, record.installedBefore, record.offered, work)
        .arg(installation.processId)
        .arg(installation.started)
        .toUtf8();
}

// The process of that identifier, when it is the one that started then; otherwise none.
Handle processStartedAt(DWORD processId, quint64 started) {
    // SYNCHRONIZE is for the wait in finish; the limited query right is enough for both
    // GetProcessTimes here and GetExitCodeProcess there.
    Handle process(
        ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (process.get() == nullptr)
        return Handle();
    FILETIME created{};
    FILETIME unused{};
    // Windows reuses process identifiers, so the start time must match as well. A FILETIME comes
    // in two 32-bit halves: high 1 and low 5 make 4294967301. When the times cannot be read, the
    // process counts as another one.
    if (!::GetProcessTimes(process.get(), &created, &unused, &unused, &unused) ||
        ((quint64{created.dwHighDateTime} << 32) | created.dwLowDateTime) != started)
        return Handle();
    return process;
}

} // namespace

MsiUpdateInstaller::MsiUpdateInstaller(const ServiceFolders& folders, QString publicKey,
                                       QString keyProblem, HANDLE stopEvent)
    : folders_(folders)
    , publicKey_(std::move(publicKey))
    , keyProblem_(std::move(keyProblem))
    , stopEvent_(stopEvent) {}

// Returns Done when there is no note or when the note is dropped, so the caller can go on to the
// waiting requests. Stopped comes from finish and leaves the note and the copy in place for the
// next start.
MsiUpdateInstaller::Run MsiUpdateInstaller::finishInstallationUnderWay() {
    const QString path = underWayPath();
    if (!QFile::exists(path))
        return Run::Done;
    QMap<QString, QString> underWay;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw SettingsTextError(file.errorString());
        underWay = parseSettingsText(file.readAll());
    } catch (const SettingsTextError& error) {
        // No record is published here, because without the note the name of the update is unknown.
        say(QStringLiteral("L'installation en cours notée dans %1 ne peut pas être lue (%2) : "
                           "elle est oubliée.")
                .arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.what())));
        QFile::remove(path);
        return Run::Done;
    }
    InstallRecord record;
    record.file = underWay.value(QStringLiteral("File"));
    record.installedBefore = underWay.value(QStringLiteral("InstalledBefore"));
    record.offered = underWay.value(QStringLiteral("Offered"));
    const QString work = underWay.value(QStringLiteral("Work"));
    // The names it gives are removed: only those this service writes there are taken.
    const QFileInfo workFolder(work);
    // The work folder is later removed with everything under it, and the file name becomes part of
    // paths in the results folder. So the folder must lie directly in the claims folder:
    // "install.request.0" there is accepted, "other/install.request.0" is not.
    if (!isPlainUpdateName(record.file) ||
        QDir(workFolder.path()) != QDir(folders_.claimsFolder()) ||
        !workFolder.fileName().startsWith(kWorkPrefix)) {
        say(QStringLiteral("L'installation en cours notée dans %1 ne nomme pas ses fichiers comme "
                           "le service : elle est oubliée.")
                .arg(QDir::toNativeSeparators(path)));
        QFile::remove(path);
        return Run::Done;
    }
    // The msiexec of an upgrade runs on; one that is gone (the machine stopped under it) has
    // left no exit code.
    const Handle process =
        processStartedAt(underWay.value(QStringLiteral("Process")).toULong(),
                         underWay.value(QStringLiteral("Started")).toULongLong());
    // A missing or malformed number reads as 0, which matches no process that can be opened, so it
    // ends here too. finish then skips the wait and concludes from the installed version.
    if (!process.isValid())
        record.recovery = QStringLiteral("L'installation de %1 a été interrompue avant que le "
                                         "service ne connaisse son résultat : seule la version "
                                         "installée le dit.")
                              .arg(record.offered);
    // `process` keeps ownership of the handle during the call; finish borrows it and does not
    // close it.
    return finish(record, process.isValid() ? process.get() : nullptr, work);
}

// The claim is made once, before the first request is handled: a request that arrives during an
// installation waits for the next call. `run` carries the last result out of the callback.
MsiUpdateInstaller::Run MsiUpdateInstaller::handleWaitingRequests() {
    Run run = Run::Done;
    handleClaimedRequests(
        folders_.claimRequests(),
        [&](const ClaimedRequest& claim) {
            run = handle(claim);
            return run == Run::Done;
        },
        [this](const ClaimedRequest& claim) { return folders_.release(claim); });
    // Stopped: the requests after the installation under way are gone unhandled, and their
    // hand-overs give up waiting.
    return run;
}

// The work folder takes its name from the claimed entry, not from the user's file name:
// "request.0" gives "install.request.0" beside it.
MsiUpdateInstaller::Run MsiUpdateInstaller::handle(const ClaimedRequest& request) {
    if (!isPlainUpdateName(request.name)) {
        sayNotAPlainName(request.name);
        return Run::Done;
    }
    // The request goes once handled; the folder of its copy keeps a name of its own while the
    // installation runs.
    const QString work = folders_.claimsFolder() + QLatin1Char('/') + kWorkPrefix +
                         QFileInfo(request.entry).fileName();
    QString package;
    const InstallRecord record = check(request.name, work, package);
    // check fills `package` as its last step, so an empty one means a refusal, wherever it
    // happened. publish copes with a work folder that was never made, since removeEntry counts a
    // missing entry as removed.
    if (package.isEmpty()) {
        publish(record, work);
        return Run::Done;
    }
    return install(record, package, work);
}

InstallRecord MsiUpdateInstaller::check(const QString& name, const QString& work,
                                        QString& package) {
    // The installed version is read first, so that every refusal below, even for want of a key,
    // starts from a record that has it.
    InstallRecord record =
        InstallRecord::forUpdate(name, MsiPackages::installedVersion(kUpgradeCode));
    if (publicKey_.isEmpty())
        return record.refused(keyProblem_);
    try {
        // The signature first: one that does not hold costs no copy of the file.
        const QString signatureName = name + kSignatureSuffix;
        // The temporary Handle lives until the whole expression ends, so the bare handle given to
        // readAll stays open while it reads.
        const SignedUpdate signedUpdate = SignedUpdate::read(
            readAll(folders_.openDownload(signatureName, MinisignSignature::kMaxTextBytes).get(),
                    MinisignSignature::kMaxTextBytes, signatureName),
            publicKey_, name);

        // The copy is what is checked and installed; the folder's file may change meanwhile.
        if (!::CreateDirectoryW(nativePath(work).c_str(), nullptr))
            throw InstallError(
                QStringLiteral("Le dossier de travail %1 ne peut pas être créé "
                               "(%2).")
                    .arg(QDir::toNativeSeparators(work), systemErrorText(::GetLastError())));
        // CreateDirectoryW fails on an existing name, so the folder is new at this point and
        // copyTo, which refuses an existing target, finds none.
        const QString copy = work + QStringLiteral("/update.msi");
        copyTo(folders_.openDownload(name, kMaxUpdateBytes).get(), kMaxUpdateBytes, copy, name);
        // Comes before MsiPackages::read, so the signature is checked before Windows Installer
        // opens the copy.
        signedUpdate.signature.checkFile(copy);

        const MsiPackages::ProductProperties product = MsiPackages::read(copy);
        // Set before the two tests below, so that the offered version is already in the record
        // when one of them refuses.
        record.offered = product.productVersion;
        // An upgrade code is a GUID, whose hexadecimal letters mean the same in either case.
        if (product.upgradeCode.compare(kUpgradeCode, Qt::CaseInsensitive) != 0)
            return record.refused(
                QStringLiteral("Le paquet a le code de mise à niveau « %1 », pas celui "
                               "du Tampileur %2.")
                    .arg(product.upgradeCode, kUpgradeCode));
        requireLaterPackage(product.productName, kProductName, signedUpdate.comment, record.offered,
                            record.installedBefore, MsiPackages::isLater);
        package = copy;
    } catch (const InstallError& error) {
        return record.refused(QString::fromUtf8(error.what()));
    }
    return record;
}

MsiUpdateInstaller::Run MsiUpdateInstaller::install(InstallRecord record, const QString& package,
                                                    const QString& work) {
    MsiPackages::Installation installation;
    try {
        installation = MsiPackages::startInstallation(package, logOf(record.file));
    } catch (const InstallError& error) {
        // There is no process to wait for, but going through finish still removes the copy and
        // publishes the record.
        record.outcome = InstallRecord::Outcome::Failed;
        record.reason = QString::fromUtf8(error.what());
        return finish(record, nullptr, work);
    }
    // Written before the wait: the upgrade may stop this service before msiexec ends.
    try {
        AtomicFile::replace(underWayPath(), underWayText(record, work, installation));
    } catch (const std::runtime_error& error) {
        // msiexec is already running, so a note that cannot be written does not end the
        // installation; what is lost is the means to resume it after a stop.
        say(QStringLiteral("L'installation de %1 n'a pas pu être notée (%2) : si le service est "
                           "arrêté pendant elle, aucun résultat ne sera donné.")
                .arg(record.file, QString::fromUtf8(error.what())));
    }
    return finish(record, installation.process.get(), work);
}

MsiUpdateInstaller::Run MsiUpdateInstaller::finish(InstallRecord record, HANDLE process,
                                                   const QString& work) {
    if (process != nullptr) {
        // When both are signalled, the wait reports the lowest index. With the process first, an
        // msiexec that has ended is concluded even if a stop was asked for at the same moment.
        const HANDLE waited[] = {process, stopEvent_};
        // Any result but the end of the process returns before the note or the work folder is
        // touched, which is what lets the next start take over.
        if (::WaitForMultipleObjects(2, waited, FALSE, INFINITE) != WAIT_OBJECT_0)
            return Run::Stopped;
        DWORD code = 0;
        if (::GetExitCodeProcess(process, &code)) {
            record.exitCode = MsiPackages::exitCodeText(code);
            // A reason already in the record is kept; the pointer to the log fills an empty one.
            if (!MsiPackages::succeeded(code) && record.reason.isEmpty())
                record.reason = QStringLiteral("msiexec n'a pas installé la mise à jour : voir "
                                               "son journal %1.")
                                    .arg(QDir::toNativeSeparators(logOf(record.file)));
        }
    }
    // Asked again now that msiexec is over, to be set against the version recorded before the
    // installation.
    record.conclude(MsiPackages::installedVersion(kUpgradeCode));
    QFile::remove(underWayPath());
    publish(record, work);
    return Run::Done;
}

// A work folder that cannot be fully removed does not hold back the record; claimRequests tries
// again on whatever is left in the claims folder.
void MsiUpdateInstaller::publish(const InstallRecord& record, const QString& work) {
    removeEntry(work);
    publishOutcome(folders_, record);
}

QString MsiUpdateInstaller::underWayPath() const {
    return folders_.claimsFolder() + QLatin1Char('/') + kUnderWay;
}

// Serves both the msiexec command line and the message that points to the log, so the two agree:
// "setup.msi" logs to "setup.msi.log" in the results folder.
QString MsiUpdateInstaller::logOf(const QString& file) const {
    return folders_.resultsFolder() + QLatin1Char('/') + file + QStringLiteral(".log");
}
