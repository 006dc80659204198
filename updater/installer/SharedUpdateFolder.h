#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <sys/types.h>

// Why the installer could not go on with a file or with the folder; the message is French and
// names the file.
class InstallError : public std::runtime_error {
public:
    explicit InstallError(const QString& message);

    // The file `name` is larger than maxBytes.
    static InstallError tooLarge(const QString& name, off_t maxBytes);
};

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

// The folder where the counter's updater leaves downloads and the installer leaves its results
// (root:tampileur, 2770). Every member of the group may create, replace and remove any name in
// it at any moment, so nothing here goes by path after the folder is opened: names are looked
// up under the folder's descriptor, a symbolic link is never followed, only regular files are
// read, and a file once opened is read through its descriptor only.
class SharedUpdateFolder {
public:
    // Opens the folder. Throws InstallError when it is missing, a link or not a folder, when
    // root does not own it, or when users outside its group may write it.
    explicit SharedUpdateFolder(const QString& path);

    const QString& path() const { return path_; }

    // Names whose requests wait in the folder ("<name>.request"), in name order.
    QStringList requestedNames() const;

    // Opens a regular file of the folder for reading. Throws InstallError when nothing has
    // that name, when it is a link or anything but a regular file, or when it is larger than
    // maxBytes.
    FileDescriptor openFile(const QString& name, off_t maxBytes) const;

    // Removes the name from the folder; false when it was not there.
    bool remove(const QString& name) const;

    // Gives `name` the content in one step (a new file, mode 0640, the folder's group, then a
    // rename over the name), whatever had that name before. Throws InstallError.
    void publish(const QString& name, const QByteArray& content) const;

private:
    QString path_;
    FileDescriptor folder_;
};

// Reads the whole file behind the descriptor (at most maxBytes). Throws InstallError.
QByteArray readAll(int fd, off_t maxBytes, const QString& name);

// Writes all `size` bytes; false (errno set) when the system refuses.
bool writeAll(int fd, const char* data, size_t size);

// The system's text for an errno value.
QString systemError(int error);
