#pragma once

#include "common/LogFormat.h"

#include <chrono>

// The moment in the machine's local time, as the log shows it.
LogTimestamp localLogTimestamp(std::chrono::system_clock::time_point moment);

// The same for a stream of moments, as a log writer meets them: the local date and time of day
// are looked up once per second, only the milliseconds change within it.
class LocalLogClock {
public:
    LogTimestamp timestampOf(std::chrono::system_clock::time_point moment);

private:
    std::chrono::sys_seconds second_ = std::chrono::sys_seconds::min();
    LogTimestamp local_;
};
