/*
 * Starts the updater's window with the program's settings, or shows why it cannot and exits with
 * 1. A settings problem is kept as text until the application object exists, and only then shown.
 */
#include "common/InstallationSettings.h"
#include "updater/frm_MainWindow.h"
#include "validation/GuardedApplication.h"
#include "validation/uUtils.h"

#include <optional>

int main(int, char** argv) {
    QString settingsProblem;
    const std::optional<UpdaterSettings> settings =
        readProgramSettings<UpdaterSettings>(settingsProblem);
    GuardedApplication application(argv[0], QStringLiteral("Tampileur - Mise à jour"));
    const auto refuse = [](const QString& problem) {
        TUtils::MessageDlg(problem, mtError, TMsgDlgButtons{mbOK}, {},
                           QStringLiteral("Tampileur - Mise à jour"));
        return 1;
    };
    if (!settings)
        return refuse(settingsProblem);
    // The optional lets the form be built inside the try block and still live until exec()
    // returns.
    std::optional<Tform_MainWindow> form_MainWindow;
    try {
        form_MainWindow.emplace(*settings, QCoreApplication::applicationDirPath());
    } catch (const SettingsError& error) {
        return refuse(QString::fromUtf8(error.what()));
    }
    form_MainWindow->show();
    return application.exec();
}
