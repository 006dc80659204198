#include "common/AsyncLogWriter.h"

#include "common/LogFileSink.h"

namespace {

constexpr std::size_t kWriterThreads = 1;

} // namespace

AsyncLogWriter::AsyncLogWriter(const QString& folder, const QString& programBaseName,
                               const LogWriterLimits& limits)
    : pool_(std::make_shared<spdlog::details::thread_pool>(limits.queueCapacity, kWriterThreads))
    , sink_(std::make_shared<LogFileSink>(
          folder, programBaseName, limits.maxFileSize,
          // Asked by the pool's own thread only, so always while the pool exists.
          [pool = pool_.get()] { return pool->queue_size() == 0; })) {}

AsyncLogWriter::~AsyncLogWriter() {
    pool_.reset();
}

void AsyncLogWriter::Debug(const QString& message, const QString& tag) {
    write(spdlog::level::debug, message, tag);
}

void AsyncLogWriter::Error(const QString& message, const QString& tag) {
    write(spdlog::level::err, message, tag);
}

void AsyncLogWriter::write(spdlog::level::level_enum level, const QString& message,
                           const QString& tag) {
    // Logging must never disturb the caller: spdlog already keeps the sink's failures to
    // itself, and what little can fail here (memory) is dropped with the entry.
    try {
        const QByteArray text = message.toUtf8();
        loggerFor(tag).log(
            level, spdlog::string_view_t(text.constData(), static_cast<size_t>(text.size())));
    } catch (...) {
    }
}

spdlog::async_logger& AsyncLogWriter::loggerFor(const QString& tag) {
    {
        // Every call but the first of a tag only looks up: callers share the lock.
        const std::shared_lock lock(loggersMutex_);
        const auto found = loggers_.find(tag);
        if (found != loggers_.end())
            return *found->second;
    }
    const std::unique_lock lock(loggersMutex_);
    auto found = loggers_.find(tag);
    if (found == loggers_.end()) {
        auto logger = std::make_shared<spdlog::async_logger>(tag.toStdString(), sink_, pool_,
                                                             spdlog::async_overflow_policy::block);
        logger->set_level(spdlog::level::trace);
        found = loggers_.emplace(tag, std::move(logger)).first;
    }
    return *found->second;
}
