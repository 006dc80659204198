/*
 * Reads Windows Installer packages, finds the installed version of a product, compares versions
 * and starts msiexec. read() opens the package as a database and queries its Property table
 * through handles that close themselves. installedVersion() goes from the upgrade code to a
 * product code and from there to the registry. startInstallation() does not wait: it returns the
 * running process, whose exit code succeeded() and exitCodeText() can interpret later.
 */
#include "updater/service/MsiPackages.h"

#include "platform/win32/WindowsText.h"
#include "updater/installer/InstallError.h"

#include <QDir>
#include <QList>
#include <QStringList>
#include <msi.h>
#include <msiquery.h>
#include <vector>

namespace {

// An open Windows Installer handle, closed with its owner.
class MsiHandle {
public:
    MsiHandle() = default;
    ~MsiHandle() {
        if (handle_ != 0)
            ::MsiCloseHandle(handle_);
    }
    // A copy would close the same handle twice.
    MsiHandle(const MsiHandle&) = delete;
    MsiHandle& operator=(const MsiHandle&) = delete;

    MSIHANDLE get() const { return handle_; }
    // Where a call that opens a handle puts it.
    MSIHANDLE* out() { return &handle_; }

private:
    // 0 means no handle, so a call that failed to open one leaves nothing to close.
    MSIHANDLE handle_ = 0;
};

// The value of one property of the open database; empty when the table does not have it.
QString property(MSIHANDLE database, const QString& name, const QString& path) {
    // The name is one of ours, never the file's.
    const std::wstring query =
        QStringLiteral("SELECT `Value` FROM `Property` WHERE `Property`='%1'")
            .arg(name)
            .toStdWString();
    MsiHandle view;
    UINT result = ::MsiDatabaseOpenViewW(database, query.c_str(), view.out());
    if (result == ERROR_SUCCESS)
        result = ::MsiViewExecute(view.get(), 0);
    if (result != ERROR_SUCCESS)
        throw InstallError(QStringLiteral("La table des propriétés de %1 ne peut pas être lue "
                                          "(%2).")
                               .arg(QDir::toNativeSeparators(path), systemErrorText(result)));
    MsiHandle record;
    // No row means that the package does not define the property.
    if (::MsiViewFetch(view.get(), record.out()) != ERROR_SUCCESS)
        return {};
    // The first call has no room for any text and only asks for the length, which does not count
    // the terminating null.
    DWORD length = 0;
    wchar_t empty[1] = {};
    result = ::MsiRecordGetStringW(record.get(), 1, empty, &length);
    if (result != ERROR_MORE_DATA && result != ERROR_SUCCESS)
        return {};
    // One more than the length, for the null: "1.2.3" reports 5 and needs 6. The second call takes
    // the buffer's size in `length` and puts the text's length back.
    std::vector<wchar_t> value(length + 1);
    length = static_cast<DWORD>(value.size());
    if (::MsiRecordGetStringW(record.get(), 1, value.data(), &length) != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(value.data(), static_cast<qsizetype>(length));
}

// The numbers of a version, each within what Windows Installer allows.
QList<int> versionNumbers(const QString& version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    QList<int> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok);
        // toInt() alone would accept "+1" or " 1"; the first character must be a digit. An empty
        // part, as in "1..2", fails as well.
        if (!ok || number < 0 || number > 65535 || part.isEmpty() || !part.front().isDigit())
            throw InstallError(QStringLiteral("« %1 » n'est pas une version.").arg(version));
        numbers.append(number);
    }
    if (numbers.size() < 2 || numbers.size() > 4)
        throw InstallError(QStringLiteral("« %1 » n'est pas une version.").arg(version));
    return numbers;
}

QString systemFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // A length of MAX_PATH or more is the size that would have been needed, not text in the
    // buffer; that case and a failure (0) give an empty string.
    return QString::fromWCharArray(folder, length > 0 && length < MAX_PATH ? length : 0);
}

} // namespace

MsiPackages::ProductProperties MsiPackages::read(const QString& path) {
    MsiHandle database;
    const UINT result =
        ::MsiOpenDatabaseW(nativePath(path).c_str(), MSIDBOPEN_READONLY, database.out());
    if (result != ERROR_SUCCESS)
        throw InstallError(QStringLiteral("Le fichier n'est pas un paquet Windows Installer "
                                          "lisible (%1).")
                               .arg(systemErrorText(result)));
    return ProductProperties{property(database.get(), QStringLiteral("ProductName"), path),
                             property(database.get(), QStringLiteral("UpgradeCode"), path),
                             property(database.get(), QStringLiteral("ProductVersion"), path)};
}

QString MsiPackages::installedVersion(const QString& upgradeCode) {
    const std::wstring code = upgradeCode.toStdWString();
    // A product code is a GUID of 38 characters with its braces, plus the null.
    wchar_t product[39] = {};
    // Index 0 asks for the first product with this upgrade code; further ones are not looked at.
    // Without one, the version is empty.
    if (::MsiEnumRelatedProductsW(code.c_str(), 0, 0, product) != ERROR_SUCCESS)
        return {};
    // Windows Installer keeps every installed product's version where the system's list of
    // programs reads it.
    const std::wstring key =
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + std::wstring(product);
    wchar_t version[64] = {};
    // RegGetValueW() counts in bytes, not characters. A version that does not fit with its null
    // makes the call fail, and the result is empty.
    DWORD size = sizeof version;
    // The 64-bit view is named explicitly, so a 32-bit process would read the same key.
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"DisplayVersion",
                       RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, version,
                       &size) != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(version);
}

bool MsiPackages::isLater(const QString& candidate, const QString& than) {
    // Throws InstallError for text that is not a version. That includes the empty string
    // installedVersion() returns when nothing is installed, so callers must deal with that case
    // first.
    QList<int> offered = versionNumbers(candidate);
    QList<int> installed = versionNumbers(than);
    offered.resize(3);
    installed.resize(3);
    // Lists compare number by number, so 1.10.0 is later than 1.9.5, which a comparison of text
    // would get wrong.
    return offered > installed;
}

MsiPackages::Installation MsiPackages::startInstallation(const QString& package,
                                                         const QString& log) {
    const QString program = systemFolder() + QStringLiteral("\\msiexec.exe");
    // The paths are the service's own folders' and hold no quote.
    std::wstring commandLine =
        QStringLiteral("\"%1\" /i \"%2\" /qn /norestart /l*v \"%3\"")
            .arg(program, QDir::toNativeSeparators(package), QDir::toNativeSeparators(log))
            .toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW() may write to the command line, so it gets the string's own buffer. The
    // program's full path is given apart, so no search path decides which msiexec runs.
    if (!::CreateProcessW(nativePath(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
        throw InstallError(QStringLiteral("msiexec ne peut pas être lancé (%1).")
                               .arg(systemErrorText(::GetLastError())));
    ::CloseHandle(process.hThread);
    // Windows reuses process numbers; the creation time beside the number tells this process from
    // a later one.
    FILETIME created{};
    FILETIME unused{};
    ::GetProcessTimes(process.hProcess, &created, &unused, &unused, &unused);
    Installation installation;
    // The process handle now belongs to the Installation and is not closed here, unlike the
    // thread's.
    installation.process.reset(process.hProcess);
    installation.processId = process.dwProcessId;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967301.
    installation.started = (quint64{created.dwHighDateTime} << 32) | created.dwLowDateTime;
    return installation;
}

QString MsiPackages::exitCodeText(DWORD code) {
    // The system's text goes in last, so a "%1" inside it would not be taken for a placeholder.
    return QStringLiteral("%1 (%2)").arg(code).arg(systemErrorText(code));
}

bool MsiPackages::succeeded(DWORD code) {
    // The two restart codes also mean that the installation was completed; only the restart
    // differs.
    return code == ERROR_SUCCESS || code == ERROR_SUCCESS_REBOOT_REQUIRED ||
           code == ERROR_SUCCESS_REBOOT_INITIATED;
}
