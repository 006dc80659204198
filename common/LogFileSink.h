#pragma once

#include "common/LogClock.h"
#include "common/RotatingLogFile.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <spdlog/sinks/base_sink.h>
#include <string>

// The spdlog sink that writes entries as this program's log lines. The logger's name is the
// entry's tag and selects the file ("<program>.00.<tag>.log"); the time and thread id are
// those that spdlog took when the entry was made, so they are the caller's, not the writer
// thread's.
//
// Lines are held while `nothingQueued` says more entries wait for the writer thread, and
// written out together once it says the queue is empty (or when many are held), so a busy
// writer makes one write for many lines and an idle one holds nothing. Without it, every
// line is written out at once.
class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    LogFileSink(const QString& folder, const QString& programBaseName,
                qint64 maxFileSize = RotatingLogFile::kDefaultMaxSize,
                std::function<bool()> nothingQueued = {});

protected:
    void sink_it_(const spdlog::details::log_msg& entry) override;
    void flush_() override;

private:
    RotatingLogFile& fileFor(std::string_view tag);

    const std::filesystem::path folder_;
    const std::string programBaseName_;
    const qint64 maxFileSize_;
    const std::function<bool()> nothingQueued_;
    LocalLogClock clock_;
    // The line being written, its storage kept from one line to the next.
    std::string line_;
    std::map<std::string, RotatingLogFile, std::less<>> files_;
};
