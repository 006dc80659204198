#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Reads a file that another program wrote, taking only a regular file at the name: a symbolic
// link there is not followed (whoever may write the folder could send the read to any file of
// this user), and a named pipe, a device or a folder is never opened (a pipe without a writer
// would block the reader for good). The read counterpart of AtomicFile::replace, which refuses
// the same things.
namespace RegularFile {

// Why a read failed.
enum class Failure {
    FolderMissing,    // the file's folder does not exist
    FileMissing,      // nothing has the file's name
    NotRegularFile,   // a link, a named pipe, a device or a folder has it
    PermissionDenied, // the reader may not read the file
    ReadFailed,       // any other failure of the system
};

class Error : public std::runtime_error {
public:
    Error(const QString& path, Failure failure, const QString& reason);
    Failure failure() const { return failure_; }

private:
    Failure failure_;
};

// The whole content of the regular file at `path`. Throws Error when it cannot be read.
QByteArray readAll(const QString& path);

} // namespace RegularFile
