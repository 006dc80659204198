#pragma once

#include <QString>
#include <cstdint>

// Keeps a second copy of the validator from running in the same session. The guard is held
// from acquire() until the object is destroyed, and the system frees it when the process ends,
// however it ends.
class SingleInstanceGuard {
public:
    enum class Outcome {
        Acquired,       // this process is the only copy
        AlreadyRunning, // another process of the session holds the guard
        Unavailable,    // the guard could not be created; the caller runs unguarded
    };

    explicit SingleInstanceGuard(const QString& name);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    Outcome acquire();

private:
    QString name_;
    // A file descriptor, or the value of a Windows handle; -1 while not held.
    std::intptr_t handle_ = -1;
};
