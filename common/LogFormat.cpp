/*
 * Builds the text of log lines, rotation markers and file names from plain values. Entry lines are
 * appended piece by piece to a caller's string, while the rarer markers and file names go through
 * fmt. Both kinds of line take their timestamp from appendTimestamp(), so its midnight rule holds
 * in both.
 */
#include "common/LogFormat.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <iterator>

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The level names are left-aligned in this many columns, thread ids right-aligned in these.
constexpr std::size_t kLevelColumns = 8;
// Ten columns hold the largest 32-bit id, 4294967295; a longer one pushes the rest of the line to
// the right.
constexpr std::size_t kThreadIdColumns = 10;

bool isMidnight(const LogTimestamp& timestamp) {
    // Milliseconds count too: 00:00:00:001 is not midnight.
    return timestamp.hour == 0 && timestamp.minute == 0 && timestamp.second == 0 &&
           timestamp.millisecond == 0;
}

// Appends `value` in decimal, filled on the left with `fill` to at least `width` characters.
// Written out by hand: the log writer formats every line that the program logs, and this is
// several times faster than a general formatter.
void appendNumber(std::string& text, std::uint64_t value, std::size_t width, char fill) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so to_chars() always has room
    // and its error code needs no check.
    char digits[20];
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    // The test keeps the unsigned subtraction from wrapping round. Id 1234 in 10 columns gets six
    // fill characters; a value of 10 digits or more gets none.
    if (length < width)
        text.append(width - length, fill);
    text.append(digits, length);
}

// A negative field is written as zeros: cast directly to unsigned, -1 would come out as a 20-digit
// number.
void appendTimestampField(std::string& text, int value, std::size_t width) {
    appendNumber(text, static_cast<std::uint64_t>(std::max(value, 0)), width, '0');
}

void appendTimestamp(std::string& text, const LogTimestamp& timestamp) {
    appendTimestampField(text, timestamp.year, 4);
    text += '-';
    appendTimestampField(text, timestamp.month, 2);
    text += '-';
    appendTimestampField(text, timestamp.day, 2);
    text += ' ';
    appendTimestampField(text, timestamp.hour, 2);
    text += ':';
    appendTimestampField(text, timestamp.minute, 2);
    text += ':';
    appendTimestampField(text, timestamp.second, 2);
    text += ':';
    appendTimestampField(text, timestamp.millisecond, 3);
    // An entry line adds its own blank before "[TID", so two blanks stand there normally and one
    // at midnight.
    if (!isMidnight(timestamp))
        text += ' ';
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
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return "ERROR";
}

std::string formatLogTimestamp(const LogTimestamp& timestamp) {
    std::string text;
    appendTimestamp(text, timestamp);
    return text;
}

std::string formatLogLine(const LogTimestamp& timestamp, std::uint64_t threadId, LogLevel level,
                          std::string_view message, std::string_view tag) {
    std::string line;
    appendLogLine(line, timestamp, threadId, level, message, tag);
    return line;
}

void appendLogLine(std::string& text, const LogTimestamp& timestamp, std::uint64_t threadId,
                   LogLevel level, std::string_view message, std::string_view tag) {
    appendTimestamp(text, timestamp);
    text += " [TID ";
    appendNumber(text, threadId, kThreadIdColumns, ' ');
    text += "][";
    const std::string_view levelName = logLevelName(level);
    text += levelName;
    // "INFO" gets four blanks and "WARNING" one, so the messages start in the same column.
    if (levelName.size() < kLevelColumns)
        text.append(kLevelColumns - levelName.size(), ' ');
    text += "] ";
    text += message;
    text += " [";
    text += tag;
    text += ']';
    text += kLineEnd;
}

std::string formatRotateLine(const LogTimestamp& timestamp) {
    // The timestamp's own trailing blank stays inside the bracket: "#[ROTATE LOG 2024-05-06
    // 07:08:09:010 ]".
    return fmt::format("#[ROTATE LOG {}]{}", formatLogTimestamp(timestamp), kLineEnd);
}

std::string formatStartLine(const LogTimestamp& timestamp) {
    return fmt::format("#[START LOG {}]{}", formatLogTimestamp(timestamp), kLineEnd);
}

std::string logFileName(std::string_view programBaseName, int index, std::string_view tag) {
    // Index 1 of program "app" and tag "net" gives "app.01.net.log".
    return fmt::format("{}.{:02}.{}.log", fileNamePart(programBaseName), index, fileNamePart(tag));
}
