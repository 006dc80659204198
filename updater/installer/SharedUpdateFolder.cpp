/*
 * Works in a folder that other users can change at the same time, by holding its descriptor and
 * looking names up under it. The constructor opens the folder and checks its owner and mode;
 * requestedNames() lists what waits, openFile() yields a checked descriptor for readAll(), and
 * publish() writes a temporary file and renames it into place. Errors are thrown as InstallError
 * with the system's text, while writeAll() leaves its cause in errno for the caller.
 */
#include "updater/installer/SharedUpdateFolder.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kRequestSuffix = QStringLiteral(".request");

} // namespace

InstallError::InstallError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

InstallError InstallError::tooLarge(const QString& name, off_t maxBytes) {
    return InstallError(QStringLiteral("%1 dépasse la taille admise (%2 octets).")
                            .arg(name)
                            .arg(static_cast<qint64>(maxBytes)));
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Taking the descriptor leaves -1 behind, which the destructor skips; two owners of one number
// could close a descriptor opened later under the same number.
FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this test, a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SharedUpdateFolder::SharedUpdateFolder(const QString& path)
    : path_(path) {
    // O_NOFOLLOW concerns the last part of the path only; links in the parts before it are still
    // followed.
    folder_ = FileDescriptor(::open(QFile::encodeName(path).constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder_.isOpen())
        throw InstallError(QStringLiteral("Le dossier des mises à jour %1 ne peut pas être ouvert "
                                          "(%2).")
                               .arg(path, systemError(errno)));
    struct stat status {};
    if (::fstat(folder_.get(), &status) != 0)
        throw InstallError(
            QStringLiteral("Le dossier des mises à jour %1 ne peut pas être lu (%2).")
                .arg(path, systemError(errno)));
    // Mode 2770 has no write bit for others and passes, while 2777 is refused. The status comes
    // from the open descriptor, so it describes the very folder used afterwards.
    if (status.st_uid != 0 || (status.st_mode & S_IWOTH) != 0)
        throw InstallError(
            QStringLiteral("Le dossier des mises à jour %1 doit appartenir à root "
                           "et n'être modifiable que par son groupe (root:tampileur, "
                           "2770).")
                .arg(path));
}

QStringList SharedUpdateFolder::requestedNames() const {
    // A descriptor of its own for the listing, which the directory stream closes.
    const int listing = ::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Opening "." anew gives this listing its own read position, which a duplicate of folder_
    // would share with it. fdopendir() takes the descriptor over only when it succeeds; after a
    // failure it is still to be closed here.
    DIR* directory = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (directory == nullptr) {
        // Saved before close(), which may change errno.
        const int error = errno;
        if (listing >= 0)
            ::close(listing);
        throw InstallError(
            QStringLiteral("Le dossier des mises à jour %1 ne peut pas être lu (%2).")
                .arg(path_, systemError(error)));
    }
    QStringList names;
    while (const dirent* entry = ::readdir(directory)) {
        const QString entryName = QFile::decodeName(entry->d_name);
        // "a.deb.request" gives "a.deb"; a file called just ".request" is passed over, as its name
        // would be empty. The names are otherwise returned as found, with no check of their form.
        if (entryName.endsWith(kRequestSuffix) && entryName.size() > kRequestSuffix.size())
            names.append(entryName.chopped(kRequestSuffix.size()));
    }
    ::closedir(directory);
    // readdir() promises no order, so sorting is what makes the result the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

FileDescriptor SharedUpdateFolder::openFile(const QString& name, off_t maxBytes) const {
    // Non-blocking, so that a named pipe put at the name cannot hold the installer.
    FileDescriptor file(::openat(folder_.get(), QFile::encodeName(name).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) {
        const int error = errno;
        if (error == ELOOP)
            throw InstallError(
                QStringLiteral("%1 est un lien symbolique, qui n'est pas suivi.").arg(name));
        throw InstallError(
            QStringLiteral("%1 ne peut pas être ouvert (%2).").arg(name, systemError(error)));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw InstallError(
            QStringLiteral("%1 ne peut pas être lu (%2).").arg(name, systemError(errno)));
    // A folder, a named pipe or a device can be opened for reading too, so the type is checked on
    // the descriptor before anything is read.
    if (!S_ISREG(status.st_mode))
        throw InstallError(QStringLiteral("%1 n'est pas un fichier ordinaire.").arg(name));
    // This refuses early on the size at opening; the file can still grow, which is why readAll()
    // takes a limit as well.
    if (status.st_size > maxBytes)
        throw InstallError::tooLarge(name, maxBytes);
    // Now that the file is known to be regular, reads may block as usual. F_SETFL replaces the
    // status flags as a set, so they are read first and only O_NONBLOCK is cleared.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw InstallError(
            QStringLiteral("%1 ne peut pas être lu (%2).").arg(name, systemError(errno)));
    return file;
}

bool SharedUpdateFolder::remove(const QString& name) const {
    // Removes the entry itself: a link goes, not its target, and with flags 0 a folder is refused.
    if (::unlinkat(folder_.get(), QFile::encodeName(name).constData(), 0) == 0)
        return true;
    // A name already gone is no error, since someone else may have removed it first.
    if (errno != ENOENT)
        throw InstallError(
            QStringLiteral("%1 ne peut pas être supprimé (%2).").arg(name, systemError(errno)));
    return false;
}

void SharedUpdateFolder::publish(const QString& name, const QByteArray& content) const {
    // A fresh name of our own (O_EXCL), so nothing a user put in the folder is written into.
    const QByteArray target = QFile::encodeName(name);
    FileDescriptor file;
    QByteArray temporary;
    // For "a.deb.result" and process 412 the first try is ".a.deb.result.412.0.tmp", then
    // ".a.deb.result.412.1.tmp". Being in the same folder, the file can be renamed over the target
    // without a copy.
    for (int attempt = 0; attempt < 100 && !file.isOpen(); ++attempt) {
        temporary = "." + target + "." + QByteArray::number(::getpid()) + "." +
                    QByteArray::number(attempt) + ".tmp";
        file = FileDescriptor(::openat(folder_.get(), temporary.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640));
        // Only a name already taken is worth another number; other errors end the loop.
        if (!file.isOpen() && errno != EEXIST)
            break;
    }
    // Used only once the file is open, so the name it removes is one created here. The error is
    // passed by value because unlinkat() may change errno.
    const auto fail = [&](int error) {
        ::unlinkat(folder_.get(), temporary.constData(), 0);
        return InstallError(
            QStringLiteral("%1 ne peut pas être écrit (%2).").arg(name, systemError(error)));
    };
    // Nothing is removed here: no file was created, and the last name tried may be someone else's.
    if (!file.isOpen())
        throw InstallError(
            QStringLiteral("%1 ne peut pas être écrit (%2).").arg(name, systemError(errno)));
    // The umask of whoever started the installer does not decide who may read the result.
    if (::fchmod(file.get(), 0640) != 0)
        throw fail(errno);
    if (!writeAll(file.get(), content.constData(), static_cast<size_t>(content.size())))
        throw fail(errno);
    // The content is flushed to disk before the rename, so the final name is not given to data
    // still waiting to be written.
    if (::fsync(file.get()) != 0)
        throw fail(errno);
    // Readers see the former file or the complete new one, never a part. A link at the target is
    // replaced, not followed.
    if (::renameat(folder_.get(), temporary.constData(), folder_.get(), target.constData()) != 0)
        throw fail(errno);
}

QByteArray readAll(int fd, off_t maxBytes, const QString& name) {
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw InstallError(
                QStringLiteral("%1 ne peut pas être lu (%2).").arg(name, systemError(errno)));
        if (count == 0)
            return content;
        // Tested before appending, so the content held never exceeds maxBytes; a file of exactly
        // that size is accepted.
        if (content.size() + count > maxBytes)
            throw InstallError::tooLarge(name, maxBytes);
        content.append(buffer, count);
    }
}

bool writeAll(int fd, const char* data, size_t size) {
    // Advances by what each call accepted, and an interrupted call is repeated from the same
    // place. With size 0 nothing is written and the result is true.
    for (size_t written = 0; written < size;) {
        const ssize_t count = ::write(fd, data + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
