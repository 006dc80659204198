// tampileur-install-update.exe: the service TampileurUpdateInstaller (LocalSystem, started
// with the system), which installs the signed updates that the counter's updater hands over in
// %ProgramData%\Astrelin\Tampileur\Updates (see MsiUpdateInstaller.h). It watches that folder
// for requests. Started by an administrator from a command prompt, it handles the requests
// waiting there once and ends. It takes no arguments.
#include "platform/SettingsFiles.h"
#include "platform/SystemLog.h"
#include "platform/win32/KnownFolders.h"
#include "platform/win32/WindowsText.h"
#include "updater/installer/InstallError.h"
#include "updater/installer/InstallerOutput.h"
#include "updater/service/MsiUpdateInstaller.h"
#include "updater/service/ServiceFolders.h"
#include "updater/service/TrustedSettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <windows.h>

namespace {

wchar_t kServiceName[] = L"TampileurUpdateInstaller";
// A change in the folder wakes the service at once; this is for a change it was not told of.
constexpr DWORD kPollMilliseconds = 10'000;
// The service's own log, in the results folder, is started afresh past this size.
constexpr qint64 kMaxLogBytes = 1024 * 1024;

SERVICE_STATUS_HANDLE serviceStatus = nullptr;
HANDLE stopEvent = nullptr;

QString dataFolder() {
    return knownFolder(FOLDERID_ProgramData) + QStringLiteral("/Astrelin/Tampileur");
}

// The system file's key, or why there is none.
struct TrustedKey {
    QString key;
    QString problem;
};

TrustedKey readKey() {
    const QString file = systemSettingsFile();
    const QString shown = QDir::toNativeSeparators(file);
    TrustedKey trusted;
    try {
        trusted.key = readTrustedUpdateKey(file);
        if (trusted.key.isEmpty())
            trusted.problem = QStringLiteral("Aucune clé publique de mise à jour "
                                             "(UpdatePublicKey) n'est donnée dans %1 : aucune "
                                             "mise à jour n'est installée.")
                                  .arg(shown);
    } catch (const InstallError& error) {
        trusted.problem = QString::fromUtf8(error.what()) +
                          QStringLiteral(" Aucune mise à jour n'est installée.");
    }
    // Said when it is new, not at every look at the folder.
    static QString said;
    if (trusted.problem != said && !trusted.problem.isEmpty())
        say(trusted.problem);
    said = trusted.problem;
    return trusted;
}

void report(DWORD state, DWORD exitCode = NO_ERROR) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted =
        state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = exitCode;
    status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : 10'000;
    ::SetServiceStatus(serviceStatus, &status);
}

DWORD WINAPI control(DWORD code, DWORD, void*, void*) {
    if (code == SERVICE_CONTROL_STOP || code == SERVICE_CONTROL_SHUTDOWN) {
        report(SERVICE_STOP_PENDING);
        ::SetEvent(stopEvent);
        return NO_ERROR;
    }
    return code == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

// The service's lines go to its log: a service has no console.
void openServiceLog(const QString& results) {
    const QString log = results + QStringLiteral("/tampileur-install-update.log");
    if (QFileInfo(log).size() > kMaxLogBytes)
        ::MoveFileExW(nativePath(log).c_str(), nativePath(log + QStringLiteral(".1")).c_str(),
                      MOVEFILE_REPLACE_EXISTING);
    if (std::FILE* file = _wfopen(nativePath(log).c_str(), L"a"))
        sayTo(file);
}

// Handles what is waiting, then what comes, until the service is stopped.
void serve() {
    const QString root = dataFolder();
    try {
        const ServiceFolders folders(root);
        openServiceLog(folders.resultsFolder());
        say(QStringLiteral("Le service %1 surveille %2.")
                .arg(QString::fromWCharArray(kServiceName),
                     QDir::toNativeSeparators(folders.updatesFolder())));
        const HANDLE change = ::FindFirstChangeNotificationW(
            nativePath(folders.updatesFolder()).c_str(), FALSE,
            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
        for (;;) {
            // The key is read again each time: an administrator may have changed it.
            const TrustedKey key = readKey();
            MsiUpdateInstaller installer(folders, key.key, key.problem, stopEvent);
            if (installer.finishInstallationUnderWay() == MsiUpdateInstaller::Run::Stopped ||
                installer.handleWaitingRequests() == MsiUpdateInstaller::Run::Stopped)
                break;
            const HANDLE events[] = {stopEvent, change};
            const DWORD count = change == INVALID_HANDLE_VALUE ? 1 : 2;
            const DWORD woken = ::WaitForMultipleObjects(count, events, FALSE, kPollMilliseconds);
            if (woken == WAIT_OBJECT_0)
                break;
            if (woken == WAIT_OBJECT_0 + 1)
                ::FindNextChangeNotification(change);
        }
        if (change != INVALID_HANDLE_VALUE)
            ::FindCloseChangeNotification(change);
    } catch (const InstallError& error) {
        // Nothing can be installed: the service still runs, so that the installation of the
        // programs is not held up, and the system's log says why (its own may not be open).
        reportToSystemLog(QStringLiteral("tampileur-install-update"),
                          QString::fromUtf8(error.what()));
        ::WaitForSingleObject(stopEvent, INFINITE);
    }
}

void WINAPI serviceMain(DWORD, wchar_t**) {
    serviceStatus = ::RegisterServiceCtrlHandlerExW(kServiceName, control, nullptr);
    if (serviceStatus == nullptr)
        return;
    stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Running at once: msiexec waits for the service it starts, and the service may have to
    // wait for that very msiexec to finish an upgrade.
    report(SERVICE_RUNNING);
    serve();
    report(SERVICE_STOPPED);
}

// Started from a command prompt: the requests waiting, once.
int handleOnce() {
    try {
        const ServiceFolders folders(dataFolder());
        const TrustedKey key = readKey();
        stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        MsiUpdateInstaller installer(folders, key.key, key.problem, stopEvent);
        installer.finishInstallationUnderWay();
        installer.handleWaitingRequests();
        return 0;
    } catch (const InstallError& error) {
        say(QString::fromUtf8(error.what()));
        return 1;
    }
}

} // namespace

int wmain(int argc, wchar_t**) {
    if (argc != 1) {
        say(QStringLiteral("Usage : tampileur-install-update (sans argument ; il traite les mises "
                           "à jour déposées dans %1)")
                .arg(QDir::toNativeSeparators(dataFolder() + QStringLiteral("/Updates"))));
        return 2;
    }
    SERVICE_TABLE_ENTRYW services[] = {{kServiceName, serviceMain}, {nullptr, nullptr}};
    if (::StartServiceCtrlDispatcherW(services))
        return 0;
    if (::GetLastError() != ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
        say(QStringLiteral("Le service ne peut pas démarrer (%1).")
                .arg(systemErrorText(::GetLastError())));
        return 1;
    }
    return handleOnce();
}
