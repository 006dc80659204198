#include "common/AsyncLogWriter.h"
#include "common/Log.h"
#include "tests/integration/LogTestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif
#include <vector>

namespace {

constexpr int kLongWait = 60000; // ms; a generous bound for a loaded machine
const QString kTag = QStringLiteral("tampileur");
const QString kProgram = QStringLiteral("tampileur");

// The system's id of the calling thread, which the log writes as its TID.
qint64 systemThreadId() {
#ifdef _WIN32
    return ::GetCurrentThreadId();
#else
    return ::gettid();
#endif
}

// An entry line, split into its fields.
struct LogEntry {
    qint64 threadId = 0;
    QString level;
    QString message;
};

LogEntry parseEntry(const QByteArray& line) {
    static const QRegularExpression layout(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}  ?\[TID +(\d+)\]\[(\w+) *\] (.*) \[tampileur\]$)"));
    const QRegularExpressionMatch match = layout.match(QString::fromUtf8(line));
    if (!match.hasMatch()) {
        ADD_FAILURE() << "not an entry line: " << line.toStdString();
        return {};
    }
    return {match.captured(1).toLongLong(), match.captured(2), match.captured(3)};
}

// Entry lines of the given files, oldest file first; START and ROTATE lines are left out.
std::vector<LogEntry> readEntries(const QStringList& paths) {
    std::vector<LogEntry> entries;
    for (const QString& path : paths) {
        for (const QByteArray& line : readLogLines(path)) {
            if (!line.startsWith("#["))
                entries.push_back(parseEntry(line));
        }
    }
    return entries;
}

// Messages "<thread> <sequence>" written from several threads at once, with a check that each
// thread's messages all arrive, once each, in the order that thread wrote them.
class ConcurrentWriters {
public:
    static constexpr int kThreads = 4;

    void run(int messagesPerThread, ILogWriter& writer) {
        messagesPerThread_ = messagesPerThread;
        std::vector<std::thread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([this, thread, &writer] {
                systemIds_[thread] = systemThreadId();
                for (int sequence = 0; sequence < messagesPerThread_; ++sequence)
                    writer.Error(QStringLiteral("%1 %2").arg(thread).arg(sequence), kTag);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    void expectAllArrivedInOrder(const std::vector<LogEntry>& entries) const {
        int next[kThreads] = {};
        for (const LogEntry& entry : entries) {
            const QStringList parts = entry.message.split(QLatin1Char(' '));
            ASSERT_EQ(parts.size(), 2) << entry.message.toStdString();
            const int thread = parts[0].toInt();
            ASSERT_TRUE(thread >= 0 && thread < kThreads);
            EXPECT_EQ(parts[1].toInt(), next[thread]++) << "thread " << thread;
            EXPECT_EQ(entry.threadId, systemIds_[thread]);
            EXPECT_EQ(entry.level, QStringLiteral("ERROR"));
        }
        for (int count : next)
            EXPECT_EQ(count, messagesPerThread_);
    }

private:
    int messagesPerThread_ = 0;
    qint64 systemIds_[kThreads] = {};
};

class LogWriterTest : public testing::Test {
protected:
    QString folder() const {
        return directory_.path() + QStringLiteral("/Astrelin/Tampileur/Logs");
    }
    QString file(int index) const {
        return folder() + QStringLiteral("/tampileur.0%1.tampileur.log").arg(index);
    }
    QStringList allFilesOldestFirst() const { return {file(2), file(1), file(0)}; }

    QTemporaryDir directory_;
};

TEST_F(LogWriterTest, SessionCreatesTheFolderAndTheFirstEntryTheFile) {
    {
        const LogSession session(folder(), kProgram);
        EXPECT_TRUE(QDir(folder()).exists());
        EXPECT_TRUE(QDir(folder()).isEmpty());
        Log().Debug(QStringLiteral("Current port COM = "), kTag);
    }
    const std::vector<LogEntry> entries = readEntries({file(0)});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].threadId, systemThreadId());
    EXPECT_EQ(entries[0].level, QStringLiteral("DEBUG"));
    EXPECT_EQ(entries[0].message, QStringLiteral("Current port COM = "));
}

TEST_F(LogWriterTest, EntriesOutsideASessionAreDiscarded) {
    Log().Debug(QStringLiteral("before"), kTag);
    {
        const LogSession session(folder(), kProgram);
        Log().Error(QStringLiteral("during"), kTag);
    }
    Log().Debug(QStringLiteral("after"), kTag);

    const std::vector<LogEntry> entries = readEntries({file(0)});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, QStringLiteral("during"));
    EXPECT_EQ(entries[0].level, QStringLiteral("ERROR"));
}

TEST_F(LogWriterTest, OnlyOneSessionAtATime) {
    const LogSession session(folder(), kProgram);
    EXPECT_THROW(LogSession(folder(), kProgram), std::logic_error);
    Log().Debug(QStringLiteral("still logging"), kTag);
}

TEST_F(LogWriterTest, LinesFollowTheCallOrderAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kCallsPerThread = 200;
    std::mutex turn;
    int nextCall = 0;
    std::map<int, qint64> callerOfCall;
    {
        const LogSession session(folder(), kProgram);
        std::vector<std::thread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&] {
                for (int i = 0; i < kCallsPerThread; ++i) {
                    // The lock fixes the order of the calls across threads.
                    const std::lock_guard lock(turn);
                    callerOfCall[nextCall] = systemThreadId();
                    Log().Debug(QString::number(nextCall++), kTag);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    const std::vector<LogEntry> entries = readEntries({file(0)});
    ASSERT_EQ(entries.size(), static_cast<size_t>(kThreads * kCallsPerThread));
    for (int call = 0; call < kThreads * kCallsPerThread; ++call) {
        EXPECT_EQ(entries[call].message.toInt(), call);
        EXPECT_EQ(entries[call].threadId, callerOfCall[call]) << "call " << call;
    }
}

TEST_F(LogWriterTest, NoLineIsLostAcrossRotationsUnderLoad) {
    // Sized so that the lines fill a little more than two files: two rotations, no file lost.
    ConcurrentWriters writers;
    {
        AsyncLogWriter writer(folder(), kProgram, {.queueCapacity = 64, .maxFileSize = 60'000});
        writers.run(500, writer);
    }
    ASSERT_TRUE(QFile::exists(file(2)));
    EXPECT_TRUE(readLogLines(file(2)).last().startsWith("#[ROTATE LOG "));
    EXPECT_TRUE(readLogLines(file(1)).first().startsWith("#[START LOG "));
    EXPECT_TRUE(readLogLines(file(0)).first().startsWith("#[START LOG "));
    writers.expectAllArrivedInOrder(readEntries(allFilesOldestFirst()));
}

TEST_F(LogWriterTest, CallersWaitWhenTheQueueIsFullAndNothingIsLost) {
    ConcurrentWriters writers;
    {
        AsyncLogWriter writer(folder(), kProgram, {.queueCapacity = 2});
        writers.run(1000, writer);
    }
    writers.expectAllArrivedInOrder(readEntries({file(0)}));
}

TEST_F(LogWriterTest, ALineReachesTheFileWhileTheWriterRuns) {
    AsyncLogWriter writer(folder(), kProgram);
    writer.Debug(QStringLiteral("written at once"), kTag);
    QDeadlineTimer deadline(kLongWait);
    while (!QFile(file(0)).exists() || QFile(file(0)).size() == 0) {
        ASSERT_FALSE(deadline.hasExpired()) << "the line stayed in the writer";
        QThread::msleep(10);
    }
    const std::vector<LogEntry> entries = readEntries({file(0)});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, QStringLiteral("written at once"));
}

TEST_F(LogWriterTest, LinesAreDroppedWhileTheFolderCannotBeMadeThenLoggingResumes) {
    QDir().mkpath(directory_.path() + QStringLiteral("/Astrelin/Tampileur"));
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    {
        // Room for one entry: once a call has returned, the writer is done with the entries
        // of the calls two or more before it.
        std::optional<AsyncLogWriter> writer;
        ASSERT_NO_THROW(writer.emplace(folder(), kProgram, LogWriterLimits{.queueCapacity = 1}));
        for (const char* message : {"lost 1", "lost 2", "either 1", "either 2"})
            EXPECT_NO_THROW(writer->Debug(QString::fromLatin1(message), kTag));
        EXPECT_FALSE(QFileInfo(folder()).isDir());

        ASSERT_TRUE(QFile::remove(folder()));
        for (const char* message : {"resumed 1", "resumed 2", "resumed 3"})
            EXPECT_NO_THROW(writer->Error(QString::fromLatin1(message), kTag));
    }

    QStringList messages;
    for (const LogEntry& entry : readEntries({file(0)}))
        messages.append(entry.message);
    messages.removeAll(QStringLiteral("either 1"));
    messages.removeAll(QStringLiteral("either 2"));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("resumed 1"), QStringLiteral("resumed 2"),
                                     QStringLiteral("resumed 3")}));
}

} // namespace
