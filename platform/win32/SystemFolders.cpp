#include "platform/SystemFolders.h"

#include "platform/win32/FileOpening.h"
#include "platform/win32/LocalMemory.h"
#include "platform/win32/WindowsText.h"

#include <QDir>
#include <aclapi.h>
#include <memory>
#include <sddl.h>
#include <stdexcept>

namespace {

// Owner Administrators; SYSTEM and Administrators full control, Users read, for the folder and,
// inherited, for what is made in it; nothing inherited from above.
constexpr const wchar_t* kAdministeredFolder =
    L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
// The same for a file found in such a folder, whoever made it.
constexpr const wchar_t* kAdministeredFile = L"O:BAD:PAI(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
// The administrators' folder where Users may also add files (list, read, add a file: 0x1200ab)
// and the creator of a file has full control of it (inherited by files only).
constexpr const wchar_t* kDropFolder =
    L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1200ab;;;BU)(A;OIIO;FA;;;CO)";

[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason) {
    throw std::runtime_error(QStringLiteral("%1 %2 (%3).")
                                 .arg(what, QDir::toNativeSeparators(path), reason)
                                 .toStdString());
}

[[noreturn]] void fail(const QString& what, const QString& path, DWORD error) {
    fail(what, path, systemErrorText(error));
}

// Gives the entry opened at `path` the owner and access rules of `sddl`. The handle, opened
// without following a link, is what gets them: never what a link or a junction names.
void applySecurity(const QString& path, HANDLE entry, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                                nullptr))
        fail(QStringLiteral("Impossible de choisir les droits de"), path, ::GetLastError());
    const LocalMemory owned(descriptor);
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL defaulted = FALSE;
    BOOL present = FALSE;
    ::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const DWORD error = ::SetSecurityInfo(entry, SE_FILE_OBJECT,
                                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                              PROTECTED_DACL_SECURITY_INFORMATION,
                                          owner, nullptr, dacl, nullptr);
    if (error != ERROR_SUCCESS)
        fail(QStringLiteral("Impossible de réserver aux administrateurs"), path, error);
}

constexpr DWORD kSecurityAccess = READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES;

// Makes the folder when missing and opens it, refusing anything but a folder (a junction or a
// link in its place is not followed).
Handle openFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("Impossible de créer le dossier"), folder, ::GetLastError());
    Handle opened =
        openWithoutFollowing(nativePath(folder), kSecurityAccess, kShareAll, OPEN_EXISTING);
    if (!opened.isValid())
        fail(QStringLiteral("Impossible d'ouvrir le dossier"), folder, ::GetLastError());
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(opened.get(), FileAttributeTagInfo, &info, sizeof info))
        fail(QStringLiteral("Impossible de lire le dossier"), folder, ::GetLastError());
    if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        fail(QStringLiteral("Ce n'est pas un dossier ordinaire :"), folder,
             QStringLiteral("un lien ou une jonction n'est pas suivi"));
    return opened;
}

// Takes back each file directly in the folder; a link or any other entry that is not a file
// or a folder is refused.
void administerFilesIn(const QString& folder) {
    const QString pattern = folder + QStringLiteral("/*");
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW(nativePath(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        fail(QStringLiteral("Impossible de lire le dossier"), folder, ::GetLastError());
    const std::unique_ptr<void, decltype(&::FindClose)> closer(search, &::FindClose);
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            continue;
        const QString path = folder + QLatin1Char('/') + QString::fromWCharArray(entry.cFileName);
        const Handle file =
            openWithoutFollowing(nativePath(path), kSecurityAccess, kShareAll, OPEN_EXISTING);
        if (!file.isValid())
            fail(QStringLiteral("Impossible d'ouvrir"), path, ::GetLastError());
        if (!isRegularFile(file.get()))
            fail(QStringLiteral("Ce n'est pas un fichier ordinaire :"), path,
                 QStringLiteral("il n'est pas repris"));
        applySecurity(path, file.get(), kAdministeredFile);
    } while (::FindNextFileW(search, &entry));
}

} // namespace

void SystemFolders::makeAdministered(const QString& folder) {
    const Handle opened = openFolder(folder);
    applySecurity(folder, opened.get(), kAdministeredFolder);
    administerFilesIn(folder);
}

void SystemFolders::makeDropFolder(const QString& folder) {
    const Handle opened = openFolder(folder);
    applySecurity(folder, opened.get(), kDropFolder);
}
