#include "platform/RegularFile.h"

#include "platform/linux/Descriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using RegularFile::Failure;

QString systemReason(int systemError) {
    return QString::fromLocal8Bit(std::strerror(systemError));
}

[[noreturn]] void fail(const QString& path, Failure failure, const QString& reason) {
    throw RegularFile::Error(path, failure, reason);
}

[[noreturn]] void failNotRegular(const QString& path) {
    fail(path, Failure::NotRegularFile,
         QStringLiteral("ce n'est pas un fichier ordinaire ; il n'est ni suivi ni ouvert"));
}

// What a failed lstat or open of `path` means for the reader.
[[noreturn]] void failWith(const QString& path, int systemError) {
    switch (systemError) {
    case ENOENT:
    case ENOTDIR:
        fail(path, QFileInfo(path).dir().exists() ? Failure::FileMissing : Failure::FolderMissing,
             systemReason(systemError));
    case ELOOP: // the name became a link between the look and the open
        failNotRegular(path);
    case EACCES:
    case EPERM:
        fail(path, Failure::PermissionDenied, systemReason(systemError));
    default:
        fail(path, Failure::ReadFailed, systemReason(systemError));
    }
}

} // namespace

RegularFile::Error::Error(const QString& path, Failure failure, const QString& reason)
    : std::runtime_error(
          QStringLiteral("lecture de « %1 » impossible : %2").arg(path, reason).toStdString())
    , failure_(failure) {}

QByteArray RegularFile::readAll(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Anything but a regular file is refused before it is opened: opening a device can act on
    // it.
    struct stat named {};
    if (::lstat(name.constData(), &named) != 0)
        failWith(path, errno);
    if (!S_ISREG(named.st_mode))
        failNotRegular(path);
    // O_NOFOLLOW and O_NONBLOCK keep the promise if something else took the name meanwhile.
    const Descriptor file(
        ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        failWith(path, errno);
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        failWith(path, errno);
    if (!S_ISREG(opened.st_mode))
        failNotRegular(path);

    QByteArray content;
    char buffer[4096];
    for (;;) {
        const ssize_t read = ::read(file.get(), buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            failWith(path, errno);
        if (read == 0)
            return content;
        content.append(buffer, read);
    }
}
