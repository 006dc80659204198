/*
 * Moves requests, downloads and results between the service's three folders, acting on a link
 * itself and not on what it names. The constructor checks or prepares the folders, claimRequests
 * takes the requests out of the users' reach, and openDownload yields a checked handle that
 * readAll or copyTo then drains. Removals share removeEntryAt, which reports failure as false,
 * whereas opening, reading and publishing throw InstallError. claimRequests starts by emptying the
 * claims folder, so an installation noted there must be finished before it is called.
 */
#include "updater/service/ServiceFolders.h"

#include "platform/AtomicFile.h"
#include "platform/SystemFolders.h"
#include "platform/win32/FileOpening.h"
#include "platform/win32/WindowsText.h"
#include "updater/installer/ClaimedRequests.h"
#include "updater/installer/InstallError.h"
#include "updater/installer/InstallerOutput.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace {

const QString kRequestSuffix = QStringLiteral(".request");
// A user may nest folders without end inside a request; deeper than this, what is left stays in
// Claimed\, where no user reaches it.
constexpr int kMaxRemovalDepth = 64;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

InstallError systemFailure(const QString& what, const QString& path, DWORD error) {
    return InstallError(
        QStringLiteral("%1 %2 (%3).").arg(what, shown(path), systemErrorText(error)));
}

// A search handle must be closed with FindClose; CloseHandle does not fit it.
struct FindCloser {
    void operator()(HANDLE search) const { ::FindClose(search); }
};

// The names in the folder, "." and ".." aside. Throws InstallError.
QStringList entryNames(const QString& folder) {
    WIN32_FIND_DATAW entry{};
    const HANDLE search =
        ::FindFirstFileW(nativePath(folder + QStringLiteral("/*")).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        // An ordinary empty folder still lists "." and "..", so this is the rarer case of one that
        // lists nothing. A folder that does not exist gives another error and throws.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND)
            return {};
        throw systemFailure(QStringLiteral("Impossible de lire le dossier"), folder,
                            ::GetLastError());
    }
    // Taken over after the test above, because INVALID_HANDLE_VALUE is not null and would be
    // passed to FindClose.
    const std::unique_ptr<void, FindCloser> closer(search);
    QStringList names;
    do {
        const QString name = QString::fromWCharArray(entry.cFileName);
        if (name != QStringLiteral(".") && name != QStringLiteral(".."))
            names.append(name);
    } while (::FindNextFileW(search, &entry));
    // The list is complete and the search closed before a caller deletes or moves the entries, so
    // no listing runs while its folder changes.
    return names;
}

bool removeEntryAt(const QString& path, int depth) {
    const std::wstring native = nativePath(path);
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    // An entry that is already gone counts as removed, so callers need not check for it first.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND || ::GetLastError() == ERROR_PATH_NOT_FOUND;
    // A link or a junction goes itself, whatever it names; nothing is changed through it.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                   ? ::RemoveDirectoryW(native.c_str()) != 0
                   : ::DeleteFileW(native.c_str()) != 0;
    // Windows refuses to delete a read-only entry. If the attribute cannot be cleared, the
    // deletion below fails and reports it.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        ::SetFileAttributesW(native.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ::DeleteFileW(native.c_str()) != 0;
    // The entry first asked for has depth 0, so folders at depths 0 to 63 are emptied and one at
    // depth 64 is left. Files are handled above, so a file at depth 64 still goes.
    if (depth >= kMaxRemovalDepth)
        return false;
    // The recursive call stands before `&& removed`, so the remaining entries are still tried
    // after one has failed.
    bool removed = true;
    try {
        for (const QString& name : entryNames(path))
            removed = removeEntryAt(path + QLatin1Char('/') + name, depth + 1) && removed;
    } catch (const InstallError&) {
        return false;
    }
    // RemoveDirectoryW takes an empty folder, so it is not tried when something inside was left.
    return removed && ::RemoveDirectoryW(native.c_str()) != 0;
}

// Reads the file to its end, handing each part to `part`; `failure(error)` makes what a failed
// read throws. Throws InstallError::tooLarge naming `name` past maxBytes.
template <typename Part, typename Failure>
void readParts(HANDLE file, qint64 maxBytes, const QString& name, Part part, Failure failure) {
    char buffer[65536];
    qint64 total = 0;
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &count, nullptr))
            throw failure(::GetLastError());
        // A successful read of zero bytes is the end of the file.
        if (count == 0)
            return;
        // Counted before the part is handed on, so the receiver never gets more than maxBytes.
        // With a limit of 100000, a full first read of 65536 is passed on; a second one brings the
        // total to 131072 and throws.
        total += count;
        if (total > maxBytes)
            throw InstallError::tooLarge(name, maxBytes);
        part(buffer, count);
    }
}

} // namespace

bool removeEntry(const QString& path) {
    return removeEntryAt(path, 0);
}

QByteArray readAll(HANDLE file, qint64 maxBytes, const QString& name) {
    QByteArray content;
    readParts(
        file, maxBytes, name,
        [&](const char* part, DWORD size) { content.append(part, static_cast<qsizetype>(size)); },
        [&](DWORD error) {
            return InstallError(
                QStringLiteral("%1 ne peut pas être lu (%2).").arg(name, systemErrorText(error)));
        });
    return content;
}

void copyTo(HANDLE file, qint64 maxBytes, const QString& target, const QString& name) {
    // CREATE_NEW fails on an existing target instead of writing over it, and the share mode 0
    // keeps others from opening the copy while it is written. A failure further down leaves a
    // partial file, which goes with the caller's work folder.
    const Handle copy = openWithoutFollowing(nativePath(target), GENERIC_WRITE, 0, CREATE_NEW);
    const auto fail = [&](DWORD error) {
        return InstallError(
            QStringLiteral("%1 ne peut pas être copié (%2).").arg(name, systemErrorText(error)));
    };
    if (!copy.isValid())
        throw fail(::GetLastError());
    readParts(
        file, maxBytes, name,
        [&](const char* part, DWORD size) {
            DWORD written = 0;
            if (!::WriteFile(copy.get(), part, size, &written, nullptr) || written != size)
                throw fail(::GetLastError());
        },
        fail);
    // Pushes cached data to the disk, so that a late write error shows here and not after the copy
    // has been accepted.
    if (!::FlushFileBuffers(copy.get()))
        throw fail(::GetLastError());
}

ServiceFolders::ServiceFolders(const QString& root)
    : root_(root) {
    // Asks for the attributes alone and shares everything, so this check does not get in the way
    // of users working in the folder.
    const Handle updates = openWithoutFollowing(nativePath(updatesFolder()), FILE_READ_ATTRIBUTES,
                                                kShareAll, OPEN_EXISTING);
    FILE_ATTRIBUTE_TAG_INFO info{};
    // The order counts: the handle must be valid before it is queried, and `info` is filled before
    // its attributes are tested. A junction carries the directory attribute too, hence the
    // separate test for a reparse point.
    if (!updates.isValid() ||
        !::GetFileInformationByHandleEx(updates.get(), FileAttributeTagInfo, &info, sizeof info) ||
        (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        throw InstallError(QStringLiteral("Le dossier des mises à jour %1 est absent ou n'est pas "
                                          "un dossier ordinaire : aucune mise à jour n'est "
                                          "installée.")
                               .arg(shown(updatesFolder())));
    // Reached once Updates is known to be a plain folder; otherwise neither of the other two is
    // made.
    try {
        SystemFolders::makeAdministered(claimsFolder());
        SystemFolders::makeAdministered(resultsFolder());
    } catch (const std::runtime_error& error) {
        throw InstallError(QString::fromUtf8(error.what()) +
                           QStringLiteral(" Aucune mise à jour n'est installée."));
    }
}

QList<ClaimedRequest> ServiceFolders::claimRequests() const {
    for (const QString& left : entryNames(claimsFolder()))
        removeEntry(claimsFolder() + QLatin1Char('/') + left);

    QStringList requests;
    for (const QString& name : entryNames(updatesFolder())) {
        // Strictly longer, so that a file named just ".request" is passed over: it would give an
        // empty update name.
        if (name.size() > kRequestSuffix.size() &&
            name.endsWith(kRequestSuffix, Qt::CaseInsensitive))
            requests.append(name);
    }
    // Makes the order independent of how the file system lists names. It compares text, not
    // versions: "setup-1.10.msi.request" comes before "setup-1.9.msi.request".
    std::sort(requests.begin(), requests.end());

    QList<ClaimedRequest> claimed;
    for (const QString& request : requests) {
        ClaimedRequest claim;
        claim.name = request.chopped(kRequestSuffix.size());
        // Numbered by what has been claimed so far, not by position: if the first request cannot
        // be moved, the second becomes "request.0". The user's name "setup.msi.request" lives on
        // as "setup.msi" in `name`, not in the path.
        claim.entry = claimsFolder() + QStringLiteral("/request.%1").arg(claimed.size());
        ::DeleteFileW(
            nativePath(resultsFolder() + QLatin1Char('/') + claim.name + kResultSuffix).c_str());
        // The entry itself moves, a link or a junction as it is.
        if (!::MoveFileExW(nativePath(updatesFolder() + QLatin1Char('/') + request).c_str(),
                           nativePath(claim.entry).c_str(), 0)) {
            const DWORD error = ::GetLastError();
            // A request withdrawn between the listing and the move is no error and is passed over
            // silently.
            if (error != ERROR_FILE_NOT_FOUND)
                say(QStringLiteral("La demande « %1 » ne peut pas être prise (%2) : elle reste "
                                   "dans %3.")
                        .arg(printable(request), systemErrorText(error), shown(updatesFolder())));
            continue;
        }
        // Looked at after the move, when users can no longer swap the entry. One that cannot be
        // opened counts as not regular, yet is still returned, so that release can remove it.
        const Handle entry = openWithoutFollowing(nativePath(claim.entry), FILE_READ_ATTRIBUTES,
                                                  kShareAll, OPEN_EXISTING);
        claim.regularFile = entry.isValid() && isRegularFile(entry.get());
        claimed.append(claim);
    }
    return claimed;
}

bool ServiceFolders::release(const ClaimedRequest& request) const {
    return removeEntry(request.entry);
}

Handle ServiceFolders::openDownload(const QString& name, qint64 maxBytes) const {
    // Nobody may change the file while it is read; a file someone holds open for writing is
    // refused.
    Handle file = openWithoutFollowing(nativePath(updatesFolder() + QLatin1Char('/') + name),
                                       GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!file.isValid()) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            throw InstallError(QStringLiteral("%1 est absent.").arg(name));
        throw InstallError(
            QStringLiteral("%1 ne peut pas être ouvert (%2).").arg(name, systemErrorText(error)));
    }
    // This test and the size test below question the open handle, so they hold for the very file
    // that will be read, whatever happens to its name.
    if (!isRegularFile(file.get()))
        throw InstallError(QStringLiteral("%1 n'est pas un fichier ordinaire (un lien, une "
                                          "jonction, un dossier ou un périphérique) : il n'est "
                                          "pas lu.")
                               .arg(name));
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size))
        throw InstallError(QStringLiteral("%1 ne peut pas être lu (%2).")
                               .arg(name, systemErrorText(::GetLastError())));
    // A file of exactly maxBytes is accepted, as in readParts.
    if (size.QuadPart > maxBytes)
        throw InstallError::tooLarge(name, maxBytes);
    // The caller owns the handle, and the ban on writers lasts as long as it is kept open.
    return file;
}

// The result of the removal is dropped: a download that is missing or resists does not fail the
// caller.
void ServiceFolders::removeDownload(const QString& name) const {
    removeEntry(updatesFolder() + QLatin1Char('/') + name);
}

void ServiceFolders::publishResult(const QString& name, const QByteArray& content) const {
    try {
        // Access for all is asked for here because users read the results; the note of an
        // installation under way, in the claims folder, is written without it.
        AtomicFile::replace(resultsFolder() + QLatin1Char('/') + name, content,
                            AtomicFile::NewFileAccess::ReadableByAll);
    } catch (const std::runtime_error& error) {
        throw InstallError(QString::fromUtf8(error.what()));
    }
}
