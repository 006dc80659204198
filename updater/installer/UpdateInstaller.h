#pragma once

#include "updater/installer/InstallRecord.h"

#include <QString>
#include <functional>

class DebianPackages;
class SharedUpdateFolder;

// Installs the updates that update.sh hands over in the shared folder: for a file "<name>", its
// signature "<name>.minisig" and the request "<name>.request". It trusts nothing the counter's
// side did: it copies the file to a folder of its own and checks that copy against the
// operator's key from the system's settings, the trusted comment against the file's name and
// the package's version, the package's name, and that the version is later than the installed
// one; then it installs that copy with apt. Whatever comes of it, the request, the file and its
// signature leave the folder and "<name>.result" (InstallRecord) takes their place.
class UpdateInstaller {
public:
    // Checks `file` against `signature` (the .minisig text) with the public key `publicKey`
    // (minisign's "RW..." line): the trusted comment when the signature holds; throws
    // InstallError with the reason otherwise.
    using SignatureCheck = std::function<QString(const QString& file, const QByteArray& signature,
                                                 const QString& publicKey)>;

    // `publicKey` empty: no key is configured, and `keyProblem` says why (a missing key or a
    // settings file that cannot be read); every update is then refused.
    UpdateInstaller(const SharedUpdateFolder& folder, const DebianPackages& packages,
                    SignatureCheck checkSignature, QString publicKey, QString keyProblem);

    // Handles every request waiting in the folder now; false when one could not be handled
    // to its end (its file is then left, without its request).
    bool handleWaitingRequests();

    // Handles the request for `name` (the request is claimed first, so two runs never handle
    // the same one); nothing when another run had taken it.
    std::optional<InstallRecord> handle(const QString& name);

private:
    // Checks and installs the file; the record says what came of it.
    InstallRecord install(const QString& name);

    const SharedUpdateFolder& folder_;
    const DebianPackages& packages_;
    SignatureCheck checkSignature_;
    QString publicKey_;
    QString keyProblem_;
};
