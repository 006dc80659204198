#include "GuardedApplication.h"
#include "InstallationSettings.h"
#include "frm_MainWindow.h"
#include "uUtils.h"

#include <optional>

namespace {

std::optional<UpdaterSettings> readSettings(QString& problem) {
    try {
        return UpdaterSettings::from(InstallationSettings::load());
    } catch (const SettingsError& error) {
        problem = QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

} // namespace

int main(int, char** argv) {
    QString settingsProblem;
    const std::optional<UpdaterSettings> settings = readSettings(settingsProblem);
    GuardedApplication application(argv[0], QStringLiteral("Tampileur - Mise à jour"));
    if (!settings) {
        TUtils::MessageDlg(settingsProblem, mtError, TMsgDlgButtons{mbOK}, {},
                           QStringLiteral("Tampileur - Mise à jour"));
        return 1;
    }
    Tform_MainWindow form_MainWindow(*settings, QCoreApplication::applicationDirPath());
    form_MainWindow.show();
    return application.exec();
}
