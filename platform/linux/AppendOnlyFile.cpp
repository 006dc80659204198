#include "platform/AppendOnlyFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor that the handle holds on this system.
int descriptor(std::intptr_t handle) {
    return static_cast<int>(handle);
}

} // namespace

AppendOnlyFile::~AppendOnlyFile() {
    close();
}

bool AppendOnlyFile::open(const std::filesystem::path& path) {
    close();
    // O_NOFOLLOW refuses a link at the name; O_NONBLOCK keeps a named pipe without a reader
    // from blocking the open, and it is refused just below.
    const int handle = ::open(
        path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (handle < 0)
        return false;
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::fcntl(handle, F_SETFL, O_APPEND) != 0) {
        ::close(handle);
        return false;
    }
    handle_ = handle;
    return true;
}

void AppendOnlyFile::close() {
    if (handle_ != kNoHandle)
        ::close(descriptor(handle_));
    handle_ = kNoHandle;
}

bool AppendOnlyFile::append(std::string_view data) {
    std::size_t writtenSoFar = 0;
    while (writtenSoFar < data.size()) {
        const ssize_t written =
            ::write(descriptor(handle_), data.data() + writtenSoFar, data.size() - writtenSoFar);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            takeBackPartialWrite(writtenSoFar);
            return false;
        }
        writtenSoFar += static_cast<std::size_t>(written);
    }
    return true;
}

bool AppendOnlyFile::takeBackPartialWrite(std::size_t written) {
    if (written == 0)
        return true;
    // After an append the offset is the end of what this write put in the file. Only when
    // nothing was appended behind it since can it be cut off without touching others' lines;
    // otherwise the piece stays.
    const off_t end = ::lseek(descriptor(handle_), 0, SEEK_CUR);
    struct stat status {};
    if (end < 0 || ::fstat(descriptor(handle_), &status) != 0 || status.st_size != end)
        return false;
    return ::ftruncate(descriptor(handle_), end - static_cast<off_t>(written)) == 0;
}

qint64 AppendOnlyFile::size() const {
    struct stat status {};
    return ::fstat(descriptor(handle_), &status) == 0 ? static_cast<qint64>(status.st_size) : -1;
}
