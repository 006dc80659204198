// tampileur-install-update: installs, as root, the signed updates that the counter's updater
// hands over in the package's download folder (see UpdateInstaller.h). Started by
// tampileur-install-update.path; takes no arguments.
#include "common/InstallationSettings.h"
#include "updater/installer/DebianPackages.h"
#include "updater/installer/SharedUpdateFolder.h"
#include "updater/installer/UpdateInstaller.h"
#include "updater/installer/UpdateSignatureCheck.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kUpdateFolder = QStringLiteral("/var/lib/tampileur/updates");

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 1) {
        say(QStringLiteral("Usage : tampileur-install-update (sans argument ; il traite les mises "
                           "à jour déposées dans %1)")
                .arg(kUpdateFolder));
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
        // The system's file alone: root's installation trusts nothing a user wrote.
        const InstallationSettings settings = InstallationSettings::loadSystemFile();
        publicKey = SystemUpdateSettings::from(settings).updatePublicKey;
        if (publicKey.isEmpty())
            keyProblem = QStringLiteral("Aucune clé publique de mise à jour (UpdatePublicKey) "
                                        "n'est donnée dans %1 : aucune mise à jour n'est "
                                        "installée.")
                             .arg(settings.systemFile());
    } catch (const SettingsError& error) {
        keyProblem = QString::fromUtf8(error.what()) +
                     QStringLiteral(" Aucune mise à jour n'est installée.");
    }
    if (!keyProblem.isEmpty())
        say(keyProblem);

    try {
        const SharedUpdateFolder folder(kUpdateFolder);
        const DebianPackages packages;
        UpdateInstaller installer(folder, packages, verifiedTrustedComment, publicKey, keyProblem);
        return installer.handleWaitingRequests() ? 0 : 1;
    } catch (const InstallError& error) {
        say(QString::fromUtf8(error.what()));
        return 1;
    }
}
