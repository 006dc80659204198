#include "LogClock.h"

#include <ctime>
#include <spdlog/details/os.h>

LogTimestamp localLogTimestamp(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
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
