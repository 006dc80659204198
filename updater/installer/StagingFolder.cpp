/*
 * Makes a private working folder under /tmp, copies files into it from open descriptors, and
 * deletes both when the object goes. copy() records each file it creates in files_, and the
 * destructor unlinks those before it removes the folder, since rmdir() takes only an empty one. A
 * returned path is therefore good only while the object lives.
 */
#include "updater/installer/StagingFolder.h"

#include "updater/installer/FileDescriptor.h"
#include "updater/installer/InstallError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StagingFolder::StagingFolder() {
    QByteArray pattern = "/tmp/tampileur-install-update.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw InstallError(QStringLiteral("Aucun dossier de travail ne peut être créé dans /tmp "
                                          "(%1).")
                               .arg(systemError(errno)));
    path_ = QFile::decodeName(pattern);
    // mkdtemp() makes the folder 0700; 0711 lets others pass through to a name they know, but not
    // list the folder.
    if (::chmod(pattern.constData(), 0711) != 0) {
        // The destructor does not run when a constructor throws, so the folder is removed here,
        // with errno saved before rmdir() can change it.
        const int error = errno;
        ::rmdir(pattern.constData());
        throw InstallError(QStringLiteral("Le dossier de travail %1 ne peut pas être préparé (%2).")
                               .arg(path_, systemError(error)));
    }
}

StagingFolder::~StagingFolder() {
    for (const QString& file : files_)
        ::unlink(QFile::encodeName(file).constData());
    ::rmdir(QFile::encodeName(path_).constData());
}

QString StagingFolder::copy(int fd, off_t maxBytes, const QString& name, const QString& what) {
    const QString target = path_ + QLatin1Char('/') + name;
    FileDescriptor file(::open(QFile::encodeName(target).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.isOpen())
        throw InstallError(
            QStringLiteral("%1 ne peut pas être copié (%2).").arg(what, systemError(errno)));
    // Recorded before the first byte is written, so that a copy that fails halfway is deleted too.
    files_.append(target);
    const auto fail = [&](int error) {
        return InstallError(
            QStringLiteral("%1 ne peut pas être copié (%2).").arg(what, systemError(error)));
    };
    // The umask may have narrowed the mode given to open(): 077 would leave 0600.
    if (::fchmod(file.get(), 0644) != 0)
        throw fail(errno);
    char buffer[65536];
    off_t copied = 0;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw fail(errno);
        if (count == 0)
            break;
        copied += count;
        // Tested before the write, so the copy never exceeds maxBytes; a source of exactly
        // maxBytes passes.
        if (copied > maxBytes)
            throw InstallError::tooLarge(what, maxBytes);
        if (!writeAll(file.get(), buffer, static_cast<size_t>(count)))
            throw fail(errno);
    }
    if (::fsync(file.get()) != 0)
        throw fail(errno);
    return target;
}
