#pragma once

#include <QString>
#include <memory>

// Where every part of the program writes its log entries. Calls never fail towards the caller
// and may be made from any thread.
class ILogWriter {
public:
    virtual ~ILogWriter() = default;
    virtual void Debug(const QString& message, const QString& tag) = 0;
    virtual void Error(const QString& message, const QString& tag) = 0;
};

// The process-wide writer; when no LogSession is active, entries are discarded.
ILogWriter& Log();

class AsyncLogWriter;

// Owns the process-wide writer from construction (folder created, writer thread started) to
// destruction (every queued entry written, thread stopped). One per process, made first in
// main; making a second one while the first lives throws std::logic_error.
class LogSession {
public:
    LogSession(const QString& folder, const QString& programBaseName);
    ~LogSession();
    LogSession(const LogSession&) = delete;
    LogSession& operator=(const LogSession&) = delete;

private:
    std::unique_ptr<AsyncLogWriter> writer_;
};
