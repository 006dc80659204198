#include "LogFormat.h"

#include <algorithm>
#include <fmt/format.h>

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool isMidnight(const LogTimestamp& timestamp) {
    return timestamp.hour == 0 && timestamp.minute == 0 && timestamp.second == 0 &&
           timestamp.millisecond == 0;
}

std::string fileNamePart(std::string_view text) {
    std::string part(text);
    std::replace_if(
        part.begin(), part.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; }, '_');
    return part;
}

} // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "DEBUG";
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Warning:
        return "WARNING";
    case LogLevel::Error:
        return "ERROR";
    }
    return "ERROR";
}

std::string formatLogTimestamp(const LogTimestamp& timestamp) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}:{:03}{}", timestamp.year,
                       timestamp.month, timestamp.day, timestamp.hour, timestamp.minute,
                       timestamp.second, timestamp.millisecond, isMidnight(timestamp) ? "" : " ");
}

std::string formatLogLine(const LogTimestamp& timestamp, std::uint64_t threadId, LogLevel level,
                          std::string_view message, std::string_view tag) {
    return fmt::format("{} [TID {:>10}][{:<8}] {} [{}]{}", formatLogTimestamp(timestamp), threadId,
                       logLevelName(level), message, tag, kLineEnd);
}

std::string formatRotateLine(const LogTimestamp& timestamp) {
    return fmt::format("#[ROTATE LOG {}]{}", formatLogTimestamp(timestamp), kLineEnd);
}

std::string formatStartLine(const LogTimestamp& timestamp) {
    return fmt::format("#[START LOG {}]{}", formatLogTimestamp(timestamp), kLineEnd);
}

std::string logFileName(std::string_view programBaseName, int index, std::string_view tag) {
    return fmt::format("{}.{:02}.{}.log", fileNamePart(programBaseName), index, fileNamePart(tag));
}
