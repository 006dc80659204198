#include "common/LogFileSink.h"
#include "common/RotatingLogFile.h"
#include "tests/integration/LogTestFiles.h"
#include "tests/integration/RotatingLogFileFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace {

const QRegularExpression
    kRotateLine(QStringLiteral(R"(^#\[ROTATE LOG \d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} ?\]$)"));
const QRegularExpression
    kStartLine(QStringLiteral(R"(^#\[START LOG \d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} ?\]$)"));

TEST_F(RotatingLogFileTest, CreatesFolderAndFileOnTheFirstLine) {
    RotatingLogFile log = makeFile();
    EXPECT_FALSE(QFile::exists(file(0)));
    log.append(lineOfSize(1, 30));
    log.flush();
    EXPECT_EQ(readLogLines(file(0)), QList<QByteArray>{withoutLineEnd(lineOfSize(1, 30))});
}

TEST_F(RotatingLogFileTest, AppendsToTheFileLeftByAnEarlierRun) {
    QDir().mkpath(folder());
    QFile earlier(file(0));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier\r\n");
    earlier.close();

    RotatingLogFile log = makeFile();
    log.append(lineOfSize(1, 30));
    log.flush();
    EXPECT_EQ(readLogLines(file(0)),
              (QList<QByteArray>{"earlier", withoutLineEnd(lineOfSize(1, 30))}));
}

TEST_F(RotatingLogFileTest, AFileExactlyAtTheLimitIsNotRotated) {
    RotatingLogFile log = makeFile();
    log.append(lineOfSize(1, 60));
    log.append(lineOfSize(2, 40));
    log.flush();
    EXPECT_EQ(QFile(file(0)).size(), kLimit);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("tampileur.00.tampileur.log")});
}

TEST_F(RotatingLogFileTest, TheLineThatCrossesTheLimitIsWrittenWholeThenTheFileRotates) {
    RotatingLogFile log = makeFile();
    log.append(lineOfSize(1, 60));
    log.append(lineOfSize(2, 41));

    // The file rotated away is complete at once.
    const QList<QByteArray> rotated = readLogLines(file(1));
    ASSERT_EQ(rotated.size(), 3);
    EXPECT_EQ(rotated[0], withoutLineEnd(lineOfSize(1, 60)));
    EXPECT_EQ(rotated[1], withoutLineEnd(lineOfSize(2, 41)));
    EXPECT_TRUE(kRotateLine.match(QString::fromUtf8(rotated[2])).hasMatch()) << rotated[2].data();

    log.flush();
    const QList<QByteArray> current = readLogLines(file(0));
    ASSERT_EQ(current.size(), 1);
    EXPECT_TRUE(kStartLine.match(QString::fromUtf8(current[0])).hasMatch()) << current[0].data();

    log.append(lineOfSize(3, 30));
    log.flush();
    EXPECT_EQ(readLogLines(file(0)).last(), withoutLineEnd(lineOfSize(3, 30)));
}

TEST_F(RotatingLogFileTest, KeepsTwoOlderFilesAtMost) {
    RotatingLogFile log = makeFile();
    // Every line crosses the limit of a file that holds a START line, so each one rotates.
    for (int number = 1; number <= 4; ++number)
        log.append(lineOfSize(number, 101));
    log.flush();

    EXPECT_EQ(filesInFolder(), (QStringList{QStringLiteral("tampileur.00.tampileur.log"),
                                            QStringLiteral("tampileur.01.tampileur.log"),
                                            QStringLiteral("tampileur.02.tampileur.log")}));
    EXPECT_EQ(readLogLines(file(2)).at(1), withoutLineEnd(lineOfSize(3, 101)));
    EXPECT_EQ(readLogLines(file(1)).at(1), withoutLineEnd(lineOfSize(4, 101)));
    EXPECT_EQ(readLogLines(file(0)).size(), 1);
}

TEST_F(RotatingLogFileTest, KeepsWritingWhenTheCurrentFileCannotBeMovedAway) {
    // Directories with content stand where the older files go, so every rename fails.
    for (int index : {1, 2})
        ASSERT_TRUE(QDir().mkpath(file(index) + QStringLiteral("/occupied")));

    RotatingLogFile log = makeFile();
    log.append(lineOfSize(1, 101));
    log.append(lineOfSize(2, 30));
    log.flush();

    const QList<QByteArray> lines = readLogLines(file(0));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), withoutLineEnd(lineOfSize(1, 101)));
    EXPECT_TRUE(lines.contains(withoutLineEnd(lineOfSize(2, 30))));
}

TEST_F(RotatingLogFileTest, LinesAreDroppedQuietlyWhenTheFolderCannotBeMade) {
    QDir().mkpath(directory_.path() + QStringLiteral("/Astrelin"));
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    RotatingLogFile log = makeFile();
    log.append(lineOfSize(1, 30));

    // Once the folder can be made, logging resumes.
    ASSERT_TRUE(QFile::remove(folder()));
    log.append(lineOfSize(2, 30));
    log.flush();
    EXPECT_EQ(readLogLines(file(0)), QList<QByteArray>{withoutLineEnd(lineOfSize(2, 30))});
}

class LogFileSinkTest : public testing::Test {
protected:
    QString folder() const { return directory_.path() + QStringLiteral("/Logs"); }

    static spdlog::details::log_msg entry(const QDateTime& localTime, size_t threadId,
                                          spdlog::level::level_enum level,
                                          spdlog::string_view_t tag, spdlog::string_view_t text) {
        const std::chrono::system_clock::time_point time{
            std::chrono::milliseconds(localTime.toMSecsSinceEpoch())};
        spdlog::details::log_msg message(time, spdlog::source_loc{}, tag, level, text);
        message.thread_id = threadId;
        return message;
    }

    QTemporaryDir directory_;
};

TEST_F(LogFileSinkTest, CreatesTheFolderWhenMade) {
    LogFileSink sink(folder(), QStringLiteral("tampileur"));
    EXPECT_TRUE(QDir(folder()).exists());
    EXPECT_TRUE(QDir(folder()).isEmpty());
}

TEST_F(LogFileSinkTest, WritesTheEntryTimeAndThreadInLocalTime) {
    LogFileSink sink(folder(), QStringLiteral("tampileur"));
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9, 42));
    const QDateTime midnight(QDate(2024, 3, 6), QTime(0, 0));
    sink.log(entry(afternoon, 5124, spdlog::level::debug, "tampileur", "Current port COM = "));
    sink.log(entry(midnight, 77, spdlog::level::err, "tampileur", "LoadSetupAPI = false"));

    EXPECT_EQ(
        readLogLines(folder() + QStringLiteral("/tampileur.00.tampileur.log")),
        (QList<QByteArray>{
            "2024-03-05 14:07:09:042  [TID       5124][DEBUG   ] Current port COM =  [tampileur]",
            "2024-03-06 00:00:00:000 [TID         77][ERROR   ] LoadSetupAPI = false "
            "[tampileur]"}));
}

TEST_F(LogFileSinkTest, TheTagSelectsTheFile) {
    LogFileSink sink(folder(), QStringLiteral("tampileur"));
    const QDateTime now = QDateTime::currentDateTime();
    sink.log(entry(now, 1, spdlog::level::debug, "tampileur", "one"));
    sink.log(entry(now, 1, spdlog::level::debug, "other", "two"));

    EXPECT_TRUE(readLogLines(folder() + QStringLiteral("/tampileur.00.tampileur.log"))
                    .first()
                    .endsWith("] one [tampileur]"));
    EXPECT_TRUE(readLogLines(folder() + QStringLiteral("/tampileur.00.other.log"))
                    .first()
                    .endsWith("] two [other]"));
}

TEST_F(LogFileSinkTest, RotatesPastFourThousandKilobytes) {
    LogFileSink sink(folder(), QStringLiteral("tampileur"));
    const std::string text(1000, 'x');
    const QDateTime now = QDateTime::currentDateTime();
    const QString current = folder() + QStringLiteral("/tampileur.00.tampileur.log");
    const QString rotated = folder() + QStringLiteral("/tampileur.01.tampileur.log");
    qint64 sizeBeforeLastLine = 0;
    while (!QFile::exists(rotated)) {
        sizeBeforeLastLine = QFile(current).size();
        ASSERT_LT(sizeBeforeLastLine, 5'000'000);
        sink.log(entry(now, 1, spdlog::level::debug, "tampileur", text));
    }

    const QList<QByteArray> lines = readLogLines(rotated);
    const qint64 sizeAfterLastLine = QFile(rotated).size() - lines.last().size() - 2;
    EXPECT_LE(sizeBeforeLastLine, 4000 * 1024);
    EXPECT_GT(sizeAfterLastLine, 4000 * 1024);
    EXPECT_TRUE(lines.at(lines.size() - 2).contains(QByteArray::fromStdString(text)));
    EXPECT_TRUE(kRotateLine.match(QString::fromUtf8(lines.last())).hasMatch());
    EXPECT_EQ(readLogLines(current).size(), 1);
}

} // namespace
