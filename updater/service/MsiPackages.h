#pragma once

#include "platform/win32/Handle.h"

#include <QString>
#include <windows.h>

// Windows Installer, as the service uses it: what an MSI file says of itself, which version of
// a product is installed, and msiexec with fixed arguments.
namespace MsiPackages {

// The properties an update is checked by, from the MSI file's Property table.
struct ProductProperties {
    QString productName;
    QString upgradeCode;
    QString productVersion;
};

// Reads them from the MSI file at `path`. Throws InstallError when it is not an MSI file
// Windows Installer can open.
ProductProperties read(const QString& path);

// The version of the installed product of that upgrade code; empty when none is installed.
QString installedVersion(const QString& upgradeCode);

// True when version `candidate` is later than `than` as Windows Installer compares products'
// versions: by their first three numbers only (a fourth makes no upgrade). Throws InstallError
// when either is not a version of numbers.
bool isLater(const QString& candidate, const QString& than);

// msiexec installing the MSI at `package`, started: the system's own
// "%SystemRoot%\System32\msiexec.exe /i <package> /qn /norestart /l*v <log>". Throws
// InstallError when it cannot be started.
struct Installation {
    Handle process;
    DWORD processId = 0;
    // When the process started (FILETIME), so that another run of the service can tell it from
    // a later process of the same identifier.
    quint64 started = 0;
};
Installation startInstallation(const QString& package, const QString& log);

// The text that goes with one of msiexec's exit codes in a record.
QString exitCodeText(DWORD code);

// Whether msiexec's exit code says that the product was installed (also when a restart is
// needed to finish).
bool succeeded(DWORD code);

} // namespace MsiPackages
