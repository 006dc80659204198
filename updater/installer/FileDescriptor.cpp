/*
 * Owns descriptors and does bounded reading and complete writing through them. openEntry() opens a
 * name under a folder's descriptor and takes its status from the descriptor just opened;
 * requireRegularFile() judges type and size from that status, and readAll() counts the bytes again
 * as they come. Failures leave as InstallError, except in writeAll(), whose caller finds the cause
 * in errno.
 */
#include "updater/installer/FileDescriptor.h"

#include "updater/installer/InstallError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

// The source is left at -1, so its destructor closes nothing and the descriptor is closed once.
FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

OpenedEntry openEntry(int parent, const QString& name, const QString& shownName, int flags) {
    OpenedEntry entry;
    entry.file =
        FileDescriptor(::openat(parent, QFile::encodeName(name).constData(),
                                flags | O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!entry.file.isOpen()) {
        // Saved at once, since building the message may change errno.
        const int error = errno;
        if (error == ELOOP)
            throw InstallError(
                QStringLiteral("%1 est un lien symbolique, qui n'est pas suivi.").arg(shownName));
        throw InstallError(
            QStringLiteral("%1 ne peut pas être ouvert (%2).").arg(shownName, systemError(error)));
    }
    if (::fstat(entry.file.get(), &entry.status) != 0)
        throw InstallError(
            QStringLiteral("%1 ne peut pas être lu (%2).").arg(shownName, systemError(errno)));
    return entry;
}

void requireRegularFile(const OpenedEntry& entry, off_t maxBytes, const QString& shownName) {
    if (!S_ISREG(entry.status.st_mode))
        throw InstallError(QStringLiteral("%1 n'est pas un fichier ordinaire.").arg(shownName));
    if (entry.status.st_size > maxBytes)
        throw InstallError::tooLarge(shownName, maxBytes);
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
        // Checked before appending, as the file may have grown since its status was read. With
        // maxBytes 100000, reads of 65536 and then 40000 bytes throw at 105536.
        if (content.size() + count > maxBytes)
            throw InstallError::tooLarge(name, maxBytes);
        content.append(buffer, count);
    }
}

bool writeAll(int fd, const char* data, size_t size) {
    for (size_t written = 0; written < size;) {
        // A write may take fewer bytes than offered: if 4 of 10 are taken, the next call offers 6
        // from data + 4.
        const ssize_t count = ::write(fd, data + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}
