#include "app/StartupMessages.h"
#include "app/uAppButton.h"
#include "app/uFormMain.h"
#include "common/ApplicationFolders.h"
#include "common/InstallationSettings.h"
#include "common/Log.h"
#include "platform/ExecutableFile.h"
#include "platform/RunningCopy.h"
#include "platform/SingleInstanceGuard.h"
#include "platform/SystemLog.h"
#include "platform/TerminationSignals.h"
#include "validation/GuardedApplication.h"
#include "validation/store/uDBMain.h"

#include <QFileInfo>
#include <exception>
#include <memory>
#include <optional>

int main(int, char** argv) {
    QString settingsProblem;
    const std::optional<ValidatorSettings> settings =
        readProgramSettings<ValidatorSettings>(settingsProblem);
    // Deriving the store's key takes longer than the rest of the start: it runs from here while
    // the window is made, and the window shows once the store is open.
    std::unique_ptr<TDBMain> DBMain;
    if (settings)
        DBMain = TDBMain::openInBackground(
            ApplicationFolders(settings->sharedDocumentsFolder).store(), settings->storePassword);
    // Without settings there is no log folder either; the problem is shown below.
    std::optional<LogSession> logSession;
    if (settings) {
        const QString logs = ApplicationFolders(settings->sharedDocumentsFolder).logs();
        logSession.emplace(logs, ExecutableFile::baseName());
        // The session makes the folder when it can. When it cannot, the log is what failed:
        // the installer learns it where it looks.
        const QFileInfo folder(logs);
        if (!folder.isDir() || !folder.isWritable())
            reportToSystemLog(QStringLiteral("tampileur"),
                              QStringLiteral("Le dossier du journal %1 ne peut pas être créé ou "
                                             "écrit : le Tampileur ne tient pas de journal.")
                                  .arg(logs));
    }

    // The guard lives until the process ends; when it cannot be made, the validator runs
    // unguarded.
    SingleInstanceGuard guard(QStringLiteral("PROGRAM_TIRVO_TAMPILEUR"));
    const bool anotherCopyRuns = guard.acquire() == SingleInstanceGuard::Outcome::AlreadyRunning;

    GuardedApplication application(argv[0], QStringLiteral("Tampileur"));
    if (anotherCopyRuns) {
        // The window of the running copy comes to the front, under the warning.
        askRunningCopyToComeToFront();
        StartupMessages::showAlreadyRunning();
        return 0;
    }
    if (!settings) {
        StartupMessages::showStartupFailure(settingsProblem);
        return 1;
    }

    // The end of the session ends the program as "&Quitter" does.
    EndOnTerminationSignals([] { QCoreApplication::exit(0); });
    // The window hides in the notification area: closing the last window shown (help,
    // about) must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Destroyed before the store: the window first ends the work it runs in the background.
    auto FormMain = std::make_unique<TFormMain>(*settings, *DBMain);
    // The caption-bar button, owned by the main window: its menu, then its name and colour.
    auto* AppButton = new TAppButton(FormMain.get());
    FormMain->setAppButton(AppButton);
    AppButton->setDropDownMenu(FormMain->popupMenu());
    AppButton->setCaption(QStringLiteral("Tampileur"));
    AppButton->setColor(7621411);
    try {
        DBMain->waitUntilOpen();
    } catch (const std::exception& error) {
        // The window goes first: nothing may reach it (a scanner's barcode) while the message
        // is shown.
        FormMain.reset();
        StartupMessages::showStartupFailure(QString::fromUtf8(error.what()));
        return 1;
    }
    FormMain->show();
    return application.exec();
}
