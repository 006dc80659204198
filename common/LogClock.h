#pragma once

#include "LogFormat.h"

#include <chrono>

// The moment in the machine's local time, as the log shows it.
LogTimestamp localLogTimestamp(std::chrono::system_clock::time_point moment);
