#include "platform/RegularFile.h"

#include "platform/RegularFileFailure.h"
#include "platform/win32/FileOpening.h"
#include "platform/win32/WindowsText.h"

#include <windows.h>

namespace {

using RegularFile::fail;
using RegularFile::failMissing;
using RegularFile::failNotRegular;
using RegularFile::Failure;

// What a failed open or read of `path` means for the reader.
[[noreturn]] void failWith(const QString& path, DWORD systemError) {
    switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        failMissing(path, systemErrorText(systemError));
    case ERROR_ACCESS_DENIED:
        fail(path, Failure::PermissionDenied, systemErrorText(systemError));
    default:
        fail(path, Failure::ReadFailed, systemErrorText(systemError));
    }
}

} // namespace

QByteArray RegularFile::readAll(const QString& path) {
    // Opened for its attributes first: only a regular file is then opened for reading, from
    // this handle, so that the name cannot lead elsewhere in between.
    const Handle named =
        openWithoutFollowing(nativePath(path), FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING);
    if (!named.isValid())
        failWith(path, ::GetLastError());
    if (!isRegularFile(named.get()))
        failNotRegular(path);
    const Handle file(::ReOpenFile(named.get(), GENERIC_READ, kShareAll, 0));
    if (!file.isValid())
        failWith(path, ::GetLastError());

    QByteArray content;
    char buffer[4096];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr))
            failWith(path, ::GetLastError());
        if (read == 0)
            return content;
        content.append(buffer, static_cast<qsizetype>(read));
    }
}
