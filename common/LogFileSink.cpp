/*
 * Turns spdlog entries into text lines and hands them to the file of their tag, made when the tag
 * first appears. The base class calls sink_it_() and flush_() with its mutex held, which guards
 * the clock, line buffer and file map they share.
 */
#include "common/LogFileSink.h"

#include "common/LogClock.h"
#include "common/LogFormat.h"

#include <QFile>
#include <system_error>

namespace {

// Whatever is above warn, critical included, becomes Error.
LogLevel logLevelOf(spdlog::level::level_enum level) {
    switch (level) {
    case spdlog::level::trace:
    case spdlog::level::debug:
        return LogLevel::Debug;
    case spdlog::level::info:
        return LogLevel::Info;
    case spdlog::level::warn:
        return LogLevel::Warning;
    default:
        return LogLevel::Error;
    }
}

std::string_view toStringView(spdlog::string_view_t text) {
    return {text.data(), text.size()};
}

} // namespace

LogFileSink::LogFileSink(const QString& folder, const QString& programBaseName, qint64 maxFileSize,
                         std::function<bool()> nothingQueued)
    : folder_(QFile::encodeName(folder).toStdString())
    , programBaseName_(programBaseName.toStdString())
    , maxFileSize_(maxFileSize)
    , nothingQueued_(std::move(nothingQueued)) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
}

void LogFileSink::sink_it_(const spdlog::details::log_msg& entry) {
    const std::string_view tag = toStringView(entry.logger_name);
    line_.clear();
    appendLogLine(line_, clock_.timestampOf(entry.time), entry.thread_id, logLevelOf(entry.level),
                  toStringView(entry.payload), tag);
    // Appended before the queue is asked about, so the last entry of a burst is flushed together
    // with those held before it.
    fileFor(tag).append(line_);
    if (!nothingQueued_ || nothingQueued_())
        flush_();
}

void LogFileSink::flush_() {
    for (auto& [tag, file] : files_)
        file.flush();
}

RotatingLogFile& LogFileSink::fileFor(std::string_view tag) {
    // The map's transparent comparison finds a string_view without building a string; try_emplace
    // builds the file in place, since it cannot be copied or moved.
    auto found = files_.find(tag);
    if (found == files_.end())
        found = files_.try_emplace(std::string(tag), folder_, programBaseName_, tag, maxFileSize_)
                    .first;
    return found->second;
}
