#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <sys/types.h>

// An open file descriptor, closed with its owner.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Reads the whole file behind the descriptor (at most maxBytes). Throws InstallError naming
// `name`.
QByteArray readAll(int fd, off_t maxBytes, const QString& name);

// Writes all `size` bytes; false (errno set) when the system refuses.
bool writeAll(int fd, const char* data, size_t size);
