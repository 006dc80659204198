#include "ApplicationFolders.h"
#include "ExecutableFile.h"
#include "InstallationSettings.h"
#include "Log.h"
#include "SingleInstanceGuard.h"
#include "StartupMessages.h"
#include "uDBMain.h"
#include "uFormMain.h"

#include <QApplication>
#include <exception>
#include <memory>

namespace {

std::unique_ptr<TDBMain> openStore(const ApplicationFolders& folders,
                                   const InstallationSettings& settings) {
    return std::make_unique<TDBMain>(folders.store(), settings.storePassword());
}

} // namespace

int main(int argc, char** argv) {
    const InstallationSettings settings;
    const ApplicationFolders folders(settings.sharedDocumentsFolder());
    const LogSession logSession(folders.logs(), ExecutableFile::baseName());

    // The guard lives until the process ends; when it cannot be made, the validator runs
    // unguarded.
    SingleInstanceGuard guard(QStringLiteral("PROGRAM_TIRVO_TAMPILEUR"));
    const bool anotherCopyRuns = guard.acquire() == SingleInstanceGuard::Outcome::AlreadyRunning;

    QApplication application(argc, argv);
    if (anotherCopyRuns) {
        StartupMessages::showAlreadyRunning();
        return 0;
    }

    std::unique_ptr<TDBMain> DBMain;
    try {
        DBMain = openStore(folders, settings);
    } catch (const std::exception& error) {
        StartupMessages::showStartupFailure(QString::fromUtf8(error.what()));
        return 1;
    }

    TFormMain FormMain;
    FormMain.show();
    return application.exec();
}
