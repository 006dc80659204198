#include "updater/installer/FileDescriptor.h"

#include "updater/installer/InstallError.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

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
        if (content.size() + count > maxBytes)
            throw InstallError::tooLarge(name, maxBytes);
        content.append(buffer, count);
    }
}

bool writeAll(int fd, const char* data, size_t size) {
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
