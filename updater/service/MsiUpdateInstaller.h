#pragma once

#include "updater/installer/InstallRecord.h"

#include <QString>
#include <windows.h>

struct ClaimedRequest;
class ServiceFolders;

// Installs the updates that update.bat hands over in the updates folder: for an MSI "<name>",
// its signature "<name>.minisig" and the request "<name>.request". It trusts nothing the
// counter's side did, as the Debian package's installer: every request is first taken out of
// the users' reach, whatever it is; the signature is checked against the operator's key before
// anything else (SignedUpdate); only then is the MSI copied (kMaxUpdateBytes at most) into the
// claims folder, and that copy checked again: its signature, its product name and upgrade code,
// the signed version against its ProductVersion, and a version later than the installed one.
// The copy is installed by msiexec. Whatever comes of it, the file and its signature leave the
// updates folder, and the record "<name>.result" (InstallRecord, with msiexec's exit code) is
// published in the results folder.
//
// An upgrade removes the installed product first, and with it this service: stopped while
// msiexec runs, the service leaves what it knows of the installation in the claims folder, and
// the service the new version starts (or the next start, after a power cut) finishes it: it
// waits for that msiexec, reads its exit code and the version installed, and publishes the
// record.
class MsiUpdateInstaller {
public:
    // An MSI of the programs weighs some tens of megabytes; nothing larger is copied.
    static constexpr qint64 kMaxUpdateBytes = qint64{256} * 1024 * 1024;

    enum class Run {
        Done,
        // The service was asked to stop (`stopEvent`) while msiexec ran: what is under way is
        // left for the next start.
        Stopped,
    };

    // `publicKey` empty: no key is configured, and `keyProblem` says why; every update is then
    // refused.
    MsiUpdateInstaller(const ServiceFolders& folders, QString publicKey, QString keyProblem,
                       HANDLE stopEvent);

    // Finishes an installation that an earlier run of the service left under way, if any.
    Run finishInstallationUnderWay();

    // Claims every request waiting in the updates folder and handles them.
    Run handleWaitingRequests();

private:
    // Handles a request update.bat can have made; says why and does nothing else for one whose
    // name is not a plain file name.
    Run handle(const ClaimedRequest& request);
    // Checks the update; a record that is not "installed" says why it goes no further, else
    // `package` is the checked copy to install.
    InstallRecord check(const QString& name, const QString& work, QString& package);
    // Runs msiexec on the checked copy and finishes.
    Run install(InstallRecord record, const QString& package, const QString& work);
    // Waits for msiexec, then publishes what came of it.
    Run finish(InstallRecord record, HANDLE process, const QString& work);
    // Removes the update's files and its work folder, and publishes its record.
    void publish(const InstallRecord& record, const QString& work);
    // What the claims folder keeps of the installation under way.
    QString underWayPath() const;
    // Where msiexec's log of the update `file` goes.
    QString logOf(const QString& file) const;

    const ServiceFolders& folders_;
    QString publicKey_;
    QString keyProblem_;
    HANDLE stopEvent_;
};
