// tampileur-install-update: installs, as root, the signed updates that the counter's updater
// hands over in the package's download folder (see UpdateInstaller.h). Started by
// tampileur-install-update.path; takes no arguments.
#include "DebianPackages.h"
#include "InstallationSettings.h"
#include "SettingsText.h"
#include "SharedUpdateFolder.h"
#include "UpdateInstaller.h"
#include "UpdateSignatureCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kUpdateFolder = QStringLiteral("/var/lib/tampileur/updates");

// The values of the system's settings file alone: root's installation trusts nothing a user wrote.
QMap<QString, QString> systemFileValues(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsError(
            QStringLiteral("Le fichier de configuration %1 ne peut pas être lu.").arg(path));
    try {
        return parseSettingsText(file.readAll());
    } catch (const SettingsTextError& error) {
        throw SettingsError(QStringLiteral("Le fichier de configuration %1 est mal écrit, %2.")
                                .arg(path, QString::fromUtf8(error.what())));
    }
}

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
        const QString systemFile = InstallationSettings::load().systemFile();
        publicKey = systemFileValues(systemFile).value(QStringLiteral("UpdatePublicKey"));
        if (publicKey.isEmpty())
            keyProblem = QStringLiteral("Aucune clé publique de mise à jour (UpdatePublicKey) "
                                        "n'est donnée dans %1 : aucune mise à jour n'est "
                                        "installée.")
                             .arg(systemFile);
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
