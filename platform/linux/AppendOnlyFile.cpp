#include "AppendOnlyFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
}

bool AppendOnlyFile::append(std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(handle_, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

qint64 AppendOnlyFile::size() const {
    struct stat status {};
    return ::fstat(handle_, &status) == 0 ? static_cast<qint64>(status.st_size) : -1;
}
