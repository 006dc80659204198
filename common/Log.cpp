#include "common/Log.h"

#include "common/AsyncLogWriter.h"

#include <shared_mutex>
#include <stdexcept>

namespace {

// The writer behind Log(): forwards to the session's writer while a session is active and
// discards entries otherwise. Callers share the lock, so they never wait on each other here;
// a session starting or ending waits until the calls under way have queued their entries.
class ProcessLogWriter final : public ILogWriter {
public:
    void Debug(const QString& message, const QString& tag) override {
        const std::shared_lock lock(mutex_);
        if (writer_ != nullptr)
            writer_->Debug(message, tag);
    }

    void Error(const QString& message, const QString& tag) override {
        const std::shared_lock lock(mutex_);
        if (writer_ != nullptr)
            writer_->Error(message, tag);
    }

    void attach(ILogWriter& writer) {
        const std::unique_lock lock(mutex_);
        if (writer_ != nullptr)
            throw std::logic_error("a log session is already active in this process");
        writer_ = &writer;
    }

    void detach() {
        const std::unique_lock lock(mutex_);
        writer_ = nullptr;
    }

private:
    std::shared_mutex mutex_;
    ILogWriter* writer_ = nullptr;
};

ProcessLogWriter& processLogWriter() {
    // Never destroyed, so that a thread still logging while the process ends finds it alive.
    static ProcessLogWriter* const instance = new ProcessLogWriter;
    return *instance;
}

} // namespace

ILogWriter& Log() {
    return processLogWriter();
}

LogSession::LogSession(const QString& folder, const QString& programBaseName)
    : writer_(std::make_unique<AsyncLogWriter>(folder, programBaseName)) {
    processLogWriter().attach(*writer_);
}

LogSession::~LogSession() {
    processLogWriter().detach();
    // writer_ goes next: it writes what is still queued and stops its thread.
}
