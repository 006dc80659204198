#include "platform/AtomicFile.h"

#include "platform/TemporaryFileName.h"
#include "platform/win32/FileOpening.h"
#include "platform/win32/Handle.h"
#include "platform/win32/LocalMemory.h"
#include "platform/win32/ProcessAccount.h"
#include "platform/win32/WindowsText.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <aclapi.h>
#include <algorithm>
#include <sddl.h>
#include <string>
#include <windows.h>

// The temporary file is held open, from its creation until it has the target's name, with a
// sharing that lets it be renamed but keeps any other process from opening it alone: the
// cleanup of leftovers opens a temporary file exclusively before it deletes it, and so only
// ever deletes one that no writer holds. The system closes a killed writer's handle, which
// makes its file a leftover.

namespace {

constexpr int kCreationAttempts = 8;
constexpr std::string_view kRandomCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

QString describe(const QString& path, const char* step, DWORD systemError) {
    return QStringLiteral("écriture de « %1 » impossible (%2) : %3")
        .arg(path, QString::fromUtf8(step), systemErrorText(systemError));
}

[[noreturn]] void fail(const QString& path, const char* step) {
    throw AtomicFile::Error(path, step, static_cast<int>(::GetLastError()));
}

using SecurityDescriptor = LocalMemory;

// The string form of the running user's security identifier.
std::wstring currentUserSid(const QString& path) {
    std::vector<BYTE> sid = processAccountSid();
    wchar_t* text = nullptr;
    if (sid.empty() || !::ConvertSidToStringSidW(sid.data(), &text))
        fail(path, "lecture de l'utilisateur");
    const LocalMemory owned(text);
    return text;
}

// Who may use a new file: the user full control, everyone reading when asked; nothing inherited
// from the folder.
SecurityDescriptor newFileSecurity(const QString& path, AtomicFile::NewFileAccess access) {
    std::wstring sddl = L"D:P(A;;FA;;;" + currentUserSid(path) + L")";
    if (access == AtomicFile::NewFileAccess::ReadableByAll)
        sddl += L"(A;;FR;;;WD)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        fail(path, "choix des droits");
    return SecurityDescriptor(descriptor);
}

// The temporary file beside the target, removed again unless it was given the target's name.
class TemporaryFile {
public:
    TemporaryFile(const QString& target, SECURITY_ATTRIBUTES* security)
        : target_(target) {
        for (int attempt = 0; attempt < kCreationAttempts; ++attempt) {
            name_ =
                nativePath(target) + L"." + randomPart() +
                std::wstring(TemporaryFileName::kSuffix.begin(), TemporaryFileName::kSuffix.end());
            // DELETE sharing lets the file be renamed over the target while it is held open.
            handle_ = openWithoutFollowing(name_, GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, security);
            if (handle_.isValid())
                return;
            if (::GetLastError() != ERROR_FILE_EXISTS)
                fail(target_, "création d'un fichier temporaire dans son dossier");
        }
        fail(target_, "création du fichier temporaire");
    }
    ~TemporaryFile() {
        if (present_)
            ::DeleteFileW(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Writes the whole content and makes it durable before the file takes the target's name.
    void writeDurably(const QByteArray& content) {
        const char* next = content.constData();
        qsizetype left = content.size();
        while (left > 0) {
            const DWORD chunk = static_cast<DWORD>(std::min<qsizetype>(left, 1 << 30));
            DWORD written = 0;
            if (!::WriteFile(handle_.get(), next, chunk, &written, nullptr))
                fail(target_, "écriture");
            next += written;
            left -= written;
        }
        if (!::FlushFileBuffers(handle_.get()))
            fail(target_, "synchronisation");
    }

    // Gives the file the target's name, in one step and through to the disk; `replace` lets it
    // take the place of a file of that name.
    void moveTo(bool replace) {
        const std::wstring target = nativePath(target_);
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (!::MoveFileExW(name_.c_str(), target.c_str(), flags))
            fail(target_, replace ? "remplacement" : "création");
        present_ = false;
    }

private:
    static std::wstring randomPart() {
        std::wstring random;
        for (std::size_t index = 0; index < TemporaryFileName::kRandomPart.size(); ++index)
            random += static_cast<wchar_t>(kRandomCharacters[QRandomGenerator::system()->bounded(
                static_cast<quint32>(kRandomCharacters.size()))]);
        return random;
    }

    QString target_;
    std::wstring name_;
    Handle handle_;
    bool present_ = true;
};

// Removes the temporary file `name` when no writer holds it any more: a regular file that
// this process can open alone.
void removeIfAbandoned(const std::wstring& name) {
    const Handle file = openWithoutFollowing(name, DELETE | FILE_READ_ATTRIBUTES, 0, OPEN_EXISTING);
    if (!file.isValid() || !isRegularFile(file.get()))
        return;
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition);
}

// Removes what writes of `target` that were killed half-way left behind. The write itself is
// complete by now, so nothing here can make it fail.
void removeLeftovers(const QString& target) {
    const QFileInfo info(target);
    const std::string targetName = info.fileName().toStdString();
    const std::wstring folder = nativePath(info.absolutePath()) + L"\\";
    const std::wstring pattern = nativePath(target) + L".*.tmp";
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = QString::fromWCharArray(entry.cFileName).toStdString();
        if (TemporaryFileName::isTemporaryNameOf(name, targetName))
            removeIfAbandoned(folder + entry.cFileName);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
}

// The access rules of the file `replaced`, for the file that takes its place.
SecurityDescriptor securityOf(const QString& path, HANDLE replaced) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = ::GetSecurityInfo(replaced, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                          nullptr, nullptr, nullptr, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        ::SetLastError(error);
        fail(path, "lecture des droits du fichier");
    }
    return SecurityDescriptor(descriptor);
}

// Looks at what has the target's name: nothing (a null answer), or a regular file that this
// process may write, whose access rules are answered. Anything else fails.
SecurityDescriptor inspectTarget(const QString& path) {
    const Handle file = openWithoutFollowing(nativePath(path), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                             kShareAll, OPEN_EXISTING);
    if (!file.isValid()) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND)
            return nullptr;
        fail(path, "lecture des droits du fichier");
    }
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (::GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &info, sizeof info) &&
        (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        throw AtomicFile::Error(path, QStringLiteral("c'est un lien symbolique, qui n'est ni "
                                                     "suivi ni remplacé ; mettez le fichier "
                                                     "lui-même à cet endroit"));
    if (!isRegularFile(file.get()))
        throw AtomicFile::Error(path, QStringLiteral("ce n'est pas un fichier ordinaire ; il "
                                                     "n'est ni ouvert ni remplacé"));
    // The rename needs the right to write the folder only; the file's own write permission
    // (and its read-only attribute) is honoured here.
    if (!openWithoutFollowing(nativePath(path), FILE_WRITE_DATA, kShareAll, OPEN_EXISTING)
             .isValid())
        fail(path, "droit d'écriture sur le fichier");
    return securityOf(path, file.get());
}

} // namespace

AtomicFile::Error::Error(const QString& path, const char* step, int systemError)
    : std::runtime_error(describe(path, step, static_cast<DWORD>(systemError)).toStdString())
    , alreadyExists_(systemError == ERROR_FILE_EXISTS || systemError == ERROR_ALREADY_EXISTS) {}

AtomicFile::Error::Error(const QString& path, const QString& reason)
    : std::runtime_error(
          QStringLiteral("écriture de « %1 » impossible : %2").arg(path, reason).toStdString()) {}

void AtomicFile::replace(const QString& path, const QByteArray& content, NewFileAccess access) {
    // A replacement keeps the access rules of the file it replaces. All handles on the target
    // are closed again before the move, which a handle held open would make fail.
    SecurityDescriptor security = inspectTarget(path);
    if (!security)
        security = newFileSecurity(path, access);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
    TemporaryFile temporary(path, &attributes);
    temporary.writeDurably(content);
    temporary.moveTo(true);
    removeLeftovers(path);
}

void AtomicFile::create(const QString& path, const QByteArray& content) {
    const SecurityDescriptor security = newFileSecurity(path, NewFileAccess::OwnerOnly);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
    TemporaryFile temporary(path, &attributes);
    temporary.writeDurably(content);
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that exists.
    temporary.moveTo(false);
    removeLeftovers(path);
}
