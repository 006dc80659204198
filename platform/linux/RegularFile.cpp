#include "platform/RegularFile.h"

#include "platform/RegularFileFailure.h"
#include "platform/linux/Descriptor.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using RegularFile::fail;
using RegularFile::failMissing;
using RegularFile::failNotRegular;
using RegularFile::Failure;

QString systemReason(int systemError) {
    return QString::fromLocal8Bit(std::strerror(systemError));
}

// What a failed lstat or open of `path` means for the reader.
[[noreturn]] void failWith(const QString& path, int systemError) {
    switch (systemError) {
    case ENOENT:
    case ENOTDIR:
        failMissing(path, systemReason(systemError));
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
