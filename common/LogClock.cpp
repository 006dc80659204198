/*
 * Turns clock moments into the local date and time fields that a log line prints. The free
 * function does the whole conversion; the class keeps the last result and converts again only when
 * the second changes, so calls on one object must not overlap.
 */
#include "common/LogClock.h"

#include <ctime>
#include <spdlog/details/os.h>

LogTimestamp localLogTimestamp(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    // Rounded down, not towards zero, so milliseconds stay within 0 to 999 before 1970 too: -1 ms
    // becomes second -1 and 999 ms.
    const auto sinceEpoch = floor<milliseconds>(moment).time_since_epoch();
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const std::time_t time = static_cast<std::time_t>(wholeSeconds.count());
    const std::tm local = spdlog::details::os::localtime(time);
    return LogTimestamp{local.tm_year + 1900,
                        local.tm_mon + 1,
                        local.tm_mday,
                        local.tm_hour,
                        local.tm_min,
                        local.tm_sec,
                        static_cast<int>((sinceEpoch - wholeSeconds).count())};
}

LogTimestamp LocalLogClock::timestampOf(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    const sys_time<milliseconds> inMilliseconds = floor<milliseconds>(moment);
    const sys_seconds second = floor<seconds>(inMilliseconds);
    if (second != second_) {
        local_ = localLogTimestamp(second);
        second_ = second;
    }
    LogTimestamp timestamp = local_;
    timestamp.millisecond = static_cast<int>((inMilliseconds - second).count());
    return timestamp;
}
