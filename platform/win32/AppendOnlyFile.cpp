#include "platform/AppendOnlyFile.h"

#include "platform/win32/FileOpening.h"

#include <algorithm>
#include <limits>
#include <windows.h>

// FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at the file's end, whatever
// other processes appended meanwhile: the system's counterpart of O_APPEND.

namespace {

HANDLE handleOf(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

qint64 sizeOf(HANDLE handle) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(handle, &size) ? static_cast<qint64>(size.QuadPart) : -1;
}

} // namespace

AppendOnlyFile::~AppendOnlyFile() {
    close();
}

bool AppendOnlyFile::open(const std::filesystem::path& path) {
    close();
    // Others may read, append, and rename or delete the file (rotation) while it is open.
    Handle file = openWithoutFollowing(path.wstring(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                       kShareAll, OPEN_ALWAYS);
    if (!file.isValid() || !isRegularFile(file.get()))
        return false;
    handle_ = reinterpret_cast<std::intptr_t>(file.release());
    return true;
}

void AppendOnlyFile::close() {
    if (handle_ != kNoHandle)
        ::CloseHandle(handleOf(handle_));
    handle_ = kNoHandle;
}

bool AppendOnlyFile::append(std::string_view data) {
    // The size before the write tells afterwards whether only this write made the file grow.
    const qint64 sizeBefore = sizeOf(handleOf(handle_));
    std::size_t writtenSoFar = 0;
    while (writtenSoFar < data.size()) {
        const std::size_t left = data.size() - writtenSoFar;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(left, std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!::WriteFile(handleOf(handle_), data.data() + writtenSoFar, chunk, &written, nullptr) ||
            written == 0) {
            if (sizeBefore >= 0 &&
                sizeOf(handleOf(handle_)) == sizeBefore + static_cast<qint64>(writtenSoFar))
                takeBackPartialWrite(writtenSoFar);
            return false;
        }
        writtenSoFar += written;
    }
    return true;
}

bool AppendOnlyFile::takeBackPartialWrite(std::size_t written) {
    if (written == 0)
        return true;
    // The append-only handle may not cut the file: a second handle to the same file may, opened
    // from this one so that no other file can have taken the name. The caller checked that
    // nothing was appended behind the piece.
    const Handle cutter(::ReOpenFile(handleOf(handle_), GENERIC_WRITE, kShareAll, 0));
    if (!cutter.isValid())
        return false;
    const qint64 end = sizeOf(cutter.get());
    if (end < static_cast<qint64>(written))
        return false;
    FILE_END_OF_FILE_INFO info{};
    info.EndOfFile.QuadPart = end - static_cast<qint64>(written);
    return ::SetFileInformationByHandle(cutter.get(), FileEndOfFileInfo, &info, sizeof info);
}

qint64 AppendOnlyFile::size() const {
    return sizeOf(handleOf(handle_));
}
