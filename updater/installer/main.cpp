// tampileur-install-update: installs, as root, the signed updates that the counter's updater
// hands over in the package's download folder (see UpdateInstaller.h). Started by
// tampileur-install-update.path; takes no arguments.
#include "updater/installer/DebianPackages.h"
#include "updater/installer/InstallError.h"
#include "updater/installer/InstallerOutput.h"
#include "updater/installer/TrustedSettings.h"
#include "updater/installer/UpdateFolders.h"
#include "updater/installer/UpdateInstaller.h"

#include <QCoreApplication>
#include <unistd.h>

namespace {

const QString kFolders = QStringLiteral("/var/lib/tampileur");
// The system's settings file, always this one: root's installation trusts nothing a user or an
// environment variable names.
const QString kSettingsFile = QStringLiteral("/etc/xdg/Astrelin/tampileur.ini");

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 1) {
        say(QStringLiteral("Usage : tampileur-install-update (sans argument ; il traite les mises "
                           "à jour déposées dans %1/updates)")
                .arg(kFolders));
        return 2;
    }
    if (::geteuid() != 0) {
        say(QStringLiteral("tampileur-install-update installe des paquets : il doit être lancé "
                           "par root."));
        return 1;
    }

    QString publicKey;
    QString keyProblem;
    try {
        publicKey = readTrustedUpdateKey(kSettingsFile);
        if (publicKey.isEmpty())
            keyProblem = QStringLiteral("Aucune clé publique de mise à jour (UpdatePublicKey) "
                                        "n'est donnée dans %1 : aucune mise à jour n'est "
                                        "installée.")
                             .arg(kSettingsFile);
    } catch (const InstallError& error) {
        keyProblem = QString::fromUtf8(error.what()) +
                     QStringLiteral(" Aucune mise à jour n'est installée.");
    }
    if (!keyProblem.isEmpty())
        say(keyProblem);

    try {
        const UpdateFolders folders(kFolders);
        const DebianPackages packages;
        UpdateInstaller installer(folders, packages, publicKey, keyProblem);
        return installer.handleWaitingRequests() ? 0 : 1;
    } catch (const InstallError& error) {
        say(QString::fromUtf8(error.what()));
        return 1;
    }
}
