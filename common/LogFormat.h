#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The log's text: the layout of its lines and the names of its files. Pure formatting, no I/O.

enum class LogLevel { Debug, Info, Warning, Error };

// A moment in local time, to the millisecond.
struct LogTimestamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// "DEBUG", "INFO", "WARNING" or "ERROR".
std::string_view logLevelName(LogLevel level);

// "YYYY-MM-DD HH:NN:SS:ZZZ", followed by one blank unless the time of day is exactly midnight
// (00:00:00:000), which readers of these logs expect.
std::string formatLogTimestamp(const LogTimestamp& timestamp);

// One entry as it is written to its file, CR LF included:
// "<timestamp> [TID <thread id, right-aligned in 10 columns>][<level, left-aligned in 8>] <message>
// [<tag>]". Wider values are written whole, never cut.
std::string formatLogLine(const LogTimestamp& timestamp, std::uint64_t threadId, LogLevel level,
                          std::string_view message, std::string_view tag);
// The same line appended to `text`, which a writer of many lines can reuse so that its storage
// is kept from one line to the next.
void appendLogLine(std::string& text, const LogTimestamp& timestamp, std::uint64_t threadId,
                   LogLevel level, std::string_view message, std::string_view tag);

// The last line of a file that is rotated away, and the first line of the file that follows it.
std::string formatRotateLine(const LogTimestamp& timestamp);
std::string formatStartLine(const LogTimestamp& timestamp);

// "<program>.<index as two digits>.<tag>.log", index 00 being the current file. Path separators
// and NUL characters in the program name or tag become "_", so that every file stays inside
// the log folder whatever tag a caller passes.
std::string logFileName(std::string_view programBaseName, int index, std::string_view tag);
