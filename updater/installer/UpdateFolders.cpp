/*
 * Keeps three folders open by descriptor and does the work on requests, downloads and results
 * relative to them. The constructor opens and checks all three, or throws. A request is renamed
 * from downloads_ to claims_ by claimRequests(), which returns what release() later needs to
 * delete it. Results are written under a temporary name in results_ and renamed into place. Most
 * failures become an InstallError carrying the system's error; removals in the claims folder
 * report theirs as false.
 */
#include "updater/installer/UpdateFolders.h"

#include "updater/installer/InstallError.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kRequestSuffix = QByteArrayLiteral(".request");
const QByteArray kResultSuffix = QByteArrayLiteral(".result");
// A member may nest folders without end inside a request; deeper than this, what is left stays
// in the claims folder, where nobody but root reaches it.
constexpr int kMaxRemovalDepth = 64;

// Opens the folder `name` under `parent` (its full path `path`, for messages) without following
// a link, and checks that root owns it and that none of the `forbidden` mode bits are set.
FileDescriptor openFolder(int parent, const QString& name, const QString& path, mode_t forbidden,
                          const QString& expected) {
    OpenedEntry folder = openEntry(parent, name, path, O_DIRECTORY);
    // Only the `forbidden` bits are tested; `expected` is just text for the message. With 022
    // forbidden, 0700 passes and 0775 is refused.
    if (folder.status.st_uid != 0 || (folder.status.st_mode & forbidden) != 0)
        throw InstallError(QStringLiteral("Le dossier %1 doit appartenir à root et être en mode "
                                          "%2 : aucune mise à jour n'est installée.")
                               .arg(path, expected));
    return std::move(folder.file);
}

// The names in the folder, "." and ".." aside.
QList<QByteArray> entryNames(int folder, const QString& path) {
    // A descriptor of its own for the listing, which the directory stream closes.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the stream owns the descriptor and closedir() closes it; when fdopendir() fails,
    // it still has to be closed here.
    DIR* directory = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (directory == nullptr) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        if (listing >= 0)
            ::close(listing);
        throw InstallError(QStringLiteral("Le dossier %1 ne peut pas être lu (%2).")
                               .arg(path, systemError(error)));
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(directory);
    return names;
}

// Removes the entry, a folder with everything under it, never following a link.
bool removeEntry(int folder, const QByteArray& name, int depth) {
    // An entry that is already gone counts as removed.
    if (::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT)
        return true;
    // Linux answers EISDIR when unlinkat() without AT_REMOVEDIR meets a folder; any other error is
    // final. The entry in the claims folder has depth 0, so a folder at depth 64 is no longer
    // opened.
    if (errno != EISDIR || depth >= kMaxRemovalDepth)
        return false;
    const FileDescriptor inside(
        ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!inside.isOpen())
        return false;
    bool removed = true;
    try {
        // The names are collected and the listing closed before anything is removed, so each level
        // of the recursion holds one descriptor. The call stands before `&& removed` so that the
        // remaining entries are still tried after one has failed.
        for (const QByteArray& entry : entryNames(inside.get(), QString()))
            removed = removeEntry(inside.get(), entry, depth + 1) && removed;
    } catch (const InstallError&) {
        return false;
    }
    // The folder itself can go only once it is empty, so this is not tried when something inside
    // stayed.
    return removed && ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0;
}

} // namespace

UpdateFolders::UpdateFolders(const QString& root)
    : root_(root) {
    // Needed only while the three folders are looked up under it; it closes at the end of the
    // constructor.
    const FileDescriptor top =
        openFolder(AT_FDCWD, root, root, S_IWGRP | S_IWOTH, QStringLiteral("0755"));
    const auto inside = [&](const char* name, mode_t forbidden, const QString& expected) {
        const QString folder = QString::fromLatin1(name);
        return openFolder(top.get(), folder, root + QLatin1Char('/') + folder, forbidden, expected);
    };
    // Group write is allowed here, since the group's members put the downloads in this folder.
    downloads_ = inside("updates", S_IWOTH, QStringLiteral("2770, groupe tampileur"));
    claims_ = inside("claimed", S_IRWXG | S_IRWXO, QStringLiteral("0700"));
    results_ = inside("results", S_IWGRP | S_IWOTH, QStringLiteral("0750, groupe tampileur"));
}

QString UpdateFolders::downloadFolder() const {
    return root_ + QStringLiteral("/updates");
}

QList<ClaimedRequest> UpdateFolders::claimRequests() const {
    // The result is ignored: a leftover that cannot be removed does not by itself stop the run.
    for (const QByteArray& left : entryNames(claims_.get(), root_ + QStringLiteral("/claimed")))
        removeEntry(claims_.get(), left, 0);

    QList<QByteArray> requests;
    for (const QByteArray& name : entryNames(downloads_.get(), downloadFolder())) {
        // A file named just ".request" is passed over, as its update name would be empty.
        if (name.endsWith(kRequestSuffix) && name.size() > kRequestSuffix.size())
            requests.append(name);
    }
    // readdir() promises no order. The comparison is by bytes, so "10.request" comes before
    // "9.request".
    std::sort(requests.begin(), requests.end());

    QList<ClaimedRequest> claimed;
    for (const QByteArray& request : requests) {
        ClaimedRequest claim;
        claim.name = request.chopped(kRequestSuffix.size());
        // The new name is a number, not the users' bytes, so two claims of a run never share one.
        // The first is "request.0"; "a.deb.request" gives the name "a.deb". A request that
        // vanishes is not appended, and its number goes to the next.
        claim.entry = QByteArrayLiteral("request.") + QByteArray::number(claimed.size());
        // A name too long for the suffix has no result to remove.
        ::unlinkat(results_.get(), (claim.name + kResultSuffix).constData(), 0);
        // A rename moves the entry itself, so a link or a folder is taken as it stands, without
        // being opened or followed.
        if (::renameat(downloads_.get(), request.constData(), claims_.get(),
                       claim.entry.constData()) != 0) {
            if (errno == ENOENT)
                continue; // taken away meanwhile
            throw InstallError(QStringLiteral("Une demande du dossier %1 ne peut pas être prise "
                                              "(%2).")
                                   .arg(downloadFolder(), systemError(errno)));
        }
        struct stat status {};
        // Examined after the move, when the group can no longer swap the entry. A failed fstatat()
        // leaves this false.
        claim.regularFile =
            ::fstatat(claims_.get(), claim.entry.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode);
        claimed.append(claim);
    }
    return claimed;
}

bool UpdateFolders::release(const ClaimedRequest& request) const {
    return removeEntry(claims_.get(), request.entry, 0);
}

FileDescriptor UpdateFolders::openDownload(const QString& name, off_t maxBytes) const {
    OpenedEntry download = openEntry(downloads_.get(), name, name);
    requireRegularFile(download, maxBytes, name);
    // F_SETFL replaces all the status flags, so the present ones are read first and only
    // O_NONBLOCK is cleared.
    const int flags = ::fcntl(download.file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(download.file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw InstallError(
            QStringLiteral("%1 ne peut pas être lu (%2).").arg(name, systemError(errno)));
    return std::move(download.file);
}

bool UpdateFolders::removeDownload(const QString& name) const {
    if (::unlinkat(downloads_.get(), QFile::encodeName(name).constData(), 0) == 0)
        return true;
    // Only a missing name gives false; other errors throw.
    if (errno != ENOENT)
        throw InstallError(
            QStringLiteral("%1 ne peut pas être supprimé (%2).").arg(name, systemError(errno)));
    return false;
}

void UpdateFolders::publishResult(const QString& name, const QByteArray& content) const {
    // A fresh name (O_EXCL), then a rename over the record's name.
    const QByteArray target = QFile::encodeName(name);
    FileDescriptor file;
    QByteArray temporary;
    // Only a name already in use leads to another try; other errors end the loop at once. The loop
    // also stops as soon as a file is open, so `temporary` keeps that file's name for the rename.
    for (int attempt = 0; attempt < 100 && !file.isOpen(); ++attempt) {
        // For target "a.result" in process 42, the first try is ".a.result.42.0.tmp".
        temporary = "." + target + "." + QByteArray::number(::getpid()) + "." +
                    QByteArray::number(attempt) + ".tmp";
        file = FileDescriptor(::openat(results_.get(), temporary.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640));
        if (!file.isOpen() && errno != EEXIST)
            break;
    }
    if (!file.isOpen())
        throw InstallError(
            QStringLiteral("%1 ne peut pas être écrit (%2).").arg(name, systemError(errno)));
    // The error comes in as a value, read from errno before unlinkat() can change it.
    const auto fail = [&](int error) {
        ::unlinkat(results_.get(), temporary.constData(), 0);
        return InstallError(
            QStringLiteral("%1 ne peut pas être écrit (%2).").arg(name, systemError(error)));
    };
    // The group's members read the records; the umask of whoever started the installer does
    // not decide who may.
    struct stat folder {};
    if (::fstat(results_.get(), &folder) != 0 || ::fchown(file.get(), 0, folder.st_gid) != 0 ||
        ::fchmod(file.get(), 0640) != 0)
        throw fail(errno);
    if (!writeAll(file.get(), content.constData(), static_cast<size_t>(content.size())))
        throw fail(errno);
    // The content reaches the disk before the name points to it, so a crash after the rename does
    // not leave a record with missing content.
    if (::fsync(file.get()) != 0)
        throw fail(errno);
    // Within one folder the rename replaces an old record atomically: a reader finds the old one
    // or the new one, never a part.
    if (::renameat(results_.get(), temporary.constData(), results_.get(), target.constData()) != 0)
        throw fail(errno);
}
