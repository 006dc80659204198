#include "common/LogFormat.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

constexpr LogTimestamp kAfternoon{2024, 3, 5, 14, 7, 9, 42};
constexpr LogTimestamp kMidnight{2024, 3, 6, 0, 0, 0, 0};

struct LineCase {
    const char* name;
    LogTimestamp timestamp;
    std::uint64_t threadId;
    LogLevel level;
    const char* message;
    const char* expected;
};

class LogLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(LogLineTest, FollowsTheLineLayout) {
    const LineCase& c = GetParam();
    EXPECT_EQ(formatLogLine(c.timestamp, c.threadId, c.level, c.message, "tampileur"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LogLineTest,
    testing::Values(
        LineCase{"Debug", kAfternoon, 5124, LogLevel::Debug, "Current port COM = /dev/ttyACM0",
                 "2024-03-05 14:07:09:042  [TID       5124][DEBUG   ] Current port COM = "
                 "/dev/ttyACM0 [tampileur]\r\n"},
        LineCase{"ExactMidnightHasOneBlank", kMidnight, 5124, LogLevel::Debug, "x",
                 "2024-03-06 00:00:00:000 [TID       5124][DEBUG   ] x [tampileur]\r\n"},
        LineCase{"OneMillisecondAfterMidnight",
                 {2024, 3, 6, 0, 0, 0, 1},
                 1,
                 LogLevel::Debug,
                 "x",
                 "2024-03-06 00:00:00:001  [TID          1][DEBUG   ] x [tampileur]\r\n"},
        LineCase{"Error", kAfternoon, 7, LogLevel::Error, "LoadSetupAPI = false",
                 "2024-03-05 14:07:09:042  [TID          7][ERROR   ] LoadSetupAPI = false "
                 "[tampileur]\r\n"},
        LineCase{"Warning", kAfternoon, 7, LogLevel::Warning, "w",
                 "2024-03-05 14:07:09:042  [TID          7][WARNING ] w [tampileur]\r\n"},
        LineCase{"WideThreadIdIsWrittenWhole", kAfternoon,
                 std::numeric_limits<std::uint64_t>::max(), LogLevel::Info, "i",
                 "2024-03-05 14:07:09:042  [TID 18446744073709551615][INFO    ] i [tampileur]\r\n"},
        LineCase{"TenDigitThreadIdFillsTheField", kAfternoon, 4294967295u, LogLevel::Debug, "",
                 "2024-03-05 14:07:09:042  [TID 4294967295][DEBUG   ]  [tampileur]\r\n"},
        LineCase{"Utf8MessageKeptAsIs", kAfternoon, 5124, LogLevel::Debug,
                 "Le ticket a été validé avec succés",
                 "2024-03-05 14:07:09:042  [TID       5124][DEBUG   ] Le ticket a été validé avec "
                 "succés [tampileur]\r\n"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(LogTimestamp, PadsEveryField) {
    EXPECT_EQ(formatLogTimestamp({987, 1, 2, 3, 4, 5, 6}), "0987-01-02 03:04:05:006 ");
    EXPECT_EQ(formatLogTimestamp({2024, 12, 31, 23, 59, 59, 999}), "2024-12-31 23:59:59:999 ");
}

TEST(LogRotationLines, CarryTheTimestampWithItsRule) {
    EXPECT_EQ(formatRotateLine(kAfternoon), "#[ROTATE LOG 2024-03-05 14:07:09:042 ]\r\n");
    EXPECT_EQ(formatStartLine(kAfternoon), "#[START LOG 2024-03-05 14:07:09:042 ]\r\n");
    EXPECT_EQ(formatStartLine(kMidnight), "#[START LOG 2024-03-06 00:00:00:000]\r\n");
}

TEST(LogFileName, NamesProgramIndexAndTag) {
    EXPECT_EQ(logFileName("tampileur", 0, "tampileur"), "tampileur.00.tampileur.log");
    EXPECT_EQ(logFileName("tampileur", 1, "tampileur"), "tampileur.01.tampileur.log");
    EXPECT_EQ(logFileName("tampileur", 2, "tampileur"), "tampileur.02.tampileur.log");
    EXPECT_EQ(logFileName("updater", 0, "net"), "updater.00.net.log");
}

TEST(LogFileName, KeepsEveryFileInsideTheLogFolder) {
    EXPECT_EQ(logFileName("tampileur", 0, "../../etc/passwd"), "tampileur.00..._.._etc_passwd.log");
    EXPECT_EQ(logFileName("bin/x", 0, std::string("a\0b\\c", 5)), "bin_x.00.a_b_c.log");
}

} // namespace
