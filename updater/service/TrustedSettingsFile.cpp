/*
 * Reads the update key out of a settings file, after checking on open handles who may change the
 * file and its folder. readTrustedUpdateKey takes the folder and then the file through
 * openTrusted, which turns away links and hands the handle to requireAdministered for its owner
 * and access list. Both handles stay open until the text is parsed, so what was checked is what is
 * read. A check that fails throws InstallError.
 */
#include "updater/service/TrustedSettingsFile.h"

#include "common/SettingsText.h"
#include "platform/win32/FileOpening.h"
#include "platform/win32/LocalMemory.h"
#include "platform/win32/ProcessAccount.h"
#include "platform/win32/WindowsText.h"
#include "updater/installer/InstallError.h"
#include "updater/service/ServiceFolders.h"

#include <QDir>
#include <QFileInfo>
#include <aclapi.h>
#include <vector>

namespace {

// No settings file is larger.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;
// What lets a holder change the file, or replace what a folder holds.
constexpr ACCESS_MASK kChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                        FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER |
                                        GENERIC_WRITE | GENERIC_ALL;

bool isAdministrative(PSID sid) {
    // The account this program runs as: SYSTEM for the service.
    static const std::vector<BYTE> account = processAccountSid();
    // The process account is looked up on the first call and kept. When the lookup gives nothing,
    // only the two well-known accounts count.
    return ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
           ::IsWellKnownSid(sid, WinLocalSystemSid) ||
           (!account.empty() && ::EqualSid(sid, const_cast<BYTE*>(account.data())));
}

// Throws InstallError unless the entry behind the handle is the administrators' alone.
void requireAdministered(HANDLE entry, const QString& path) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Asking through the handle, not the path, describes the very object that was opened, even if
    // the name has since come to mean another.
    const DWORD error = ::GetSecurityInfo(entry, SE_FILE_OBJECT,
                                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                          &owner, nullptr, &dacl, nullptr, &descriptor);
    // The owner and dacl pointers lead into this one descriptor, so it must outlive the checks
    // below and they must not be freed themselves.
    const LocalMemory owned(descriptor);
    const auto untrusted = [&](const QString& why) {
        return InstallError(QStringLiteral("%1 %2 : ce qu'il dit n'est pas pris en compte.")
                                .arg(QDir::toNativeSeparators(path), why));
    };
    if (error != ERROR_SUCCESS)
        throw untrusted(QStringLiteral("n'a pas pu être vérifié (%1)").arg(systemErrorText(error)));
    if (owner == nullptr || !isAdministrative(owner))
        throw untrusted(QStringLiteral("n'appartient pas aux administrateurs"));
    // No list at all gives everyone every right.
    if (dacl == nullptr)
        throw untrusted(QStringLiteral("peut être modifié par tous"));
    // A list with no entries passes this loop: unlike a missing list, it grants nothing to anyone.
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* ace = nullptr;
        if (!::GetAce(dacl, index, &ace))
            throw untrusted(QStringLiteral("a des droits illisibles"));
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        // Rights only given to what is made inside do not apply to the entry itself.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // The holder's SID is stored inside the entry, starting at SidStart. A plain read entry,
        // mask 0x00120089, shares no bit with kChangingRights and may belong to anyone; with
        // FILE_WRITE_DATA added (0x0012008B) its holder must be administrative.
        if ((allowed->Mask & kChangingRights) != 0 &&
            !isAdministrative(reinterpret_cast<PSID>(&allowed->SidStart)))
            throw untrusted(QStringLiteral("peut être modifié par d'autres que les "
                                           "administrateurs"));
    }
}

Handle openTrusted(const QString& path) {
    // READ_CONTROL is what lets requireAdministered read the owner and the list. Sharing only
    // reading makes others' opens for writing or deleting fail while this handle lives.
    Handle entry = openWithoutFollowing(nativePath(path), GENERIC_READ | READ_CONTROL,
                                        FILE_SHARE_READ, OPEN_EXISTING);
    if (!entry.isValid())
        throw InstallError(
            QStringLiteral("%1 ne peut pas être ouvert (%2).")
                .arg(QDir::toNativeSeparators(path), systemErrorText(::GetLastError())));
    // A failed query is refused just like a link, since nothing is then known about the entry.
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(entry.get(), FileAttributeTagInfo, &info, sizeof info) ||
        (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        throw InstallError(QStringLiteral("%1 est un lien ou une jonction : il n'est pas suivi.")
                               .arg(QDir::toNativeSeparators(path)));
    requireAdministered(entry.get(), path);
    return entry;
}

} // namespace

QString readTrustedUpdateKey(const QString& path) {
    const Handle folder = openTrusted(QFileInfo(path).path());
    // The folder's handle is still held here: rights on the folder can be enough to replace the
    // file, whatever the file's own list says.
    const Handle file = openTrusted(path);
    // openTrusted accepts folders too, so the kind of entry is checked separately for the file.
    if (!isRegularFile(file.get()))
        throw InstallError(QStringLiteral("%1 n'est pas un fichier ordinaire : il n'est pas lu.")
                               .arg(QDir::toNativeSeparators(path)));
    try {
        return parseSettingsText(readAll(file.get(), kMaxSettingsBytes, path))
            .value(QStringLiteral("UpdatePublicKey"));
    } catch (const SettingsTextError& error) {
        throw InstallError(
            QStringLiteral("Le fichier de configuration %1 est mal écrit, %2.")
                .arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.what())));
    }
}
