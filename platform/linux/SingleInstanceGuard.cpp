#include "platform/SingleInstanceGuard.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// An exclusive flock on <name>.lock in the session's runtime folder: one per session, and the
// kernel drops the lock when the holder's descriptor closes, also after a crash.

SingleInstanceGuard::SingleInstanceGuard(const QString& name)
    : name_(name) {}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
}

SingleInstanceGuard::Outcome SingleInstanceGuard::acquire() {
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder == nullptr || *runtimeFolder == '\0')
        return Outcome::Unavailable;
    const QByteArray path = QByteArray(runtimeFolder) + '/' + name_.toUtf8() + ".lock";
    const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0)
        return Outcome::Unavailable;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(handle);
        return error == EWOULDBLOCK ? Outcome::AlreadyRunning : Outcome::Unavailable;
    }
    handle_ = handle;
    return Outcome::Acquired;
}
