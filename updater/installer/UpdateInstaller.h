#pragma once

#include "updater/installer/InstallRecord.h"

#include <QString>
#include <optional>
#include <sys/types.h>

class DebianPackages;
struct ClaimedRequest;
class UpdateFolders;

// Installs the updates that update.sh hands over in the download folder: for a file "<name>",
// its signature "<name>.minisig" and the request "<name>.request". It trusts nothing the
// counter's side did. It first takes every request out of the users' reach (UpdateFolders),
// whatever it is, so that nothing left there starts it again. For each request it reads the
// signature and checks it against the operator's key from the system's settings before
// anything else: the key, the signed trusted comment, which must name the product "Tampileur"
// and this file. Only then does it copy the file (kMaxUpdateBytes at most) to a folder of its
// own and check that copy: its signature, the package's name, the comment's version against the
// package's, and a version later than the installed one; then it installs that copy with apt.
// Whatever comes of it, the file and its signature leave the download folder, and the record
// "<name>.result" (InstallRecord) is published in the results folder.
class UpdateInstaller {
public:
    // A release of the programs weighs a few megabytes; nothing larger is copied.
    static constexpr off_t kMaxUpdateBytes = off_t{64} * 1024 * 1024;

    // `publicKey` empty: no key is configured, and `keyProblem` says why (a missing key or a
    // settings file that cannot be read or trusted); every update is then refused.
    UpdateInstaller(const UpdateFolders& folders, const DebianPackages& packages, QString publicKey,
                    QString keyProblem);

    // Claims every request waiting in the download folder, finishes first what an interrupted
    // installation left, then handles the requests; false when one could not be handled to
    // its end.
    bool handleWaitingRequests();

private:
    // Handles a request update.sh can have written; says why and does nothing else for one
    // whose name is not a plain file name.
    void handle(const ClaimedRequest& request);
    // Checks and installs the file; the record says what came of it.
    InstallRecord install(const QString& name);

    const UpdateFolders& folders_;
    const DebianPackages& packages_;
    QString publicKey_;
    QString keyProblem_;
    // What this run finished of an interrupted installation, for every record.
    QString recovery_;
};
