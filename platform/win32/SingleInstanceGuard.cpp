#include "platform/SingleInstanceGuard.h"

#include <windows.h>

// A named semaphore in the session's namespace ("Local\"): one per session, and the system
// destroys it when the last process holding a handle to it ends, also after a crash.

SingleInstanceGuard::SingleInstanceGuard(const QString& name)
    : name_(name) {}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (handle_ != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

SingleInstanceGuard::Outcome SingleInstanceGuard::acquire() {
    const std::wstring name = (QStringLiteral("Local\\") + name_).toStdWString();
    const HANDLE semaphore = ::CreateSemaphoreW(nullptr, 0, 1, name.c_str());
    if (semaphore == nullptr)
        return Outcome::Unavailable;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(semaphore);
        return Outcome::AlreadyRunning;
    }
    handle_ = reinterpret_cast<std::intptr_t>(semaphore);
    return Outcome::Acquired;
}
