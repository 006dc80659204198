#include "GuardedApplication.h"
#include "InstallationSettings.h"
#include "frm_MainWindow.h"
#include "uUtils.h"

#include <optional>

int main(int, char** argv) {
    QString settingsProblem;
    const std::optional<UpdaterSettings> settings =
        readProgramSettings<UpdaterSettings>(settingsProblem);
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
