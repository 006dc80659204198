#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <sys/stat.h>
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

// An entry opened under a folder's descriptor, with what the system says of it.
struct OpenedEntry {
    FileDescriptor file;
    struct stat status {};
};

// Opens `name` under the folder `parent` for reading, never through a symbolic link and
// without blocking on a named pipe (the descriptor stays non-blocking); `flags` adds
// O_DIRECTORY for a folder. Throws InstallError naming `shownName` when it cannot be opened or
// its status read.
OpenedEntry openEntry(int parent, const QString& name, const QString& shownName, int flags = 0);

// Throws InstallError naming `shownName` unless the entry is a regular file of at most
// maxBytes.
void requireRegularFile(const OpenedEntry& entry, off_t maxBytes, const QString& shownName);

// Reads the whole file behind the descriptor (at most maxBytes). Throws InstallError naming
// `name`.
QByteArray readAll(int fd, off_t maxBytes, const QString& name);

// Writes all `size` bytes; false (errno set) when the system refuses.
bool writeAll(int fd, const char* data, size_t size);
