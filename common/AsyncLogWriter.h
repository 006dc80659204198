#pragma once

#include "common/Log.h"
#include "common/RotatingLogFile.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <string>

struct LogWriterLimits {
    // Entries waiting for the writer thread; a caller that finds the queue full waits for room,
    // so no entry is ever dropped. The queue's entries are made when the writer starts, about
    // 400 bytes each: spdlog's own 8192 would hold 3 MB for a program that writes a few lines a
    // validation.
    std::size_t queueCapacity = 1024;
    qint64 maxFileSize = RotatingLogFile::kDefaultMaxSize;
};

// Writes entries to the log folder from one writer thread of its own. A call takes the time
// and the calling thread's id, queues the entry and returns; the writer thread writes the
// entries in the order the calls were made. Built on spdlog's asynchronous logger (one worker
// thread, blocking when full) over LogFileSink.
class AsyncLogWriter final : public ILogWriter {
public:
    // Creates the folder and starts the writer thread.
    AsyncLogWriter(const QString& folder, const QString& programBaseName,
                   const LogWriterLimits& limits = {});
    // Writes every entry still queued, then stops the writer thread.
    ~AsyncLogWriter() override;
    AsyncLogWriter(const AsyncLogWriter&) = delete;
    AsyncLogWriter& operator=(const AsyncLogWriter&) = delete;

    void Debug(const QString& message, const QString& tag) override;
    void Error(const QString& message, const QString& tag) override;

private:
    void write(spdlog::level::level_enum level, const QString& message, const QString& tag);
    // The tag's logger, made on its first use; it lives as long as the writer.
    spdlog::async_logger& loggerFor(const QString& tag);

    // The pool's thread writes through the sink, and the sink asks the pool whether more
    // entries wait. The destructor ends the pool first, which waits until its thread has
    // handled everything queued; the sink goes last and writes out what it still holds.
    std::shared_ptr<spdlog::details::thread_pool> pool_;
    std::shared_ptr<spdlog::sinks::sink> sink_;
    std::shared_mutex loggersMutex_;
    // One spdlog logger per tag, all on the same pool and sink: the logger's name carries the
    // tag to the sink.
    std::map<QString, std::shared_ptr<spdlog::async_logger>> loggers_;
};
