// The log writer on a disk that fills up: lines that find no room are dropped whole, the
// program neither waits nor ends, and lines are written again as soon as there is room, with
// nothing added to say what was lost.

#include "common/AsyncLogWriter.h"
#include "tests/faults/PrivateMounts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr int kLongWait = 60000; // ms; a generous bound for a loaded machine
const QString kTag = QStringLiteral("tampileur");

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The messages of the entry lines of `content`; a line that is not a whole entry line is kept
// as it is, marked.
QStringList messagesOf(const QByteArray& content) {
    static const QRegularExpression entry(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}  ?\[TID +\d+\]\[DEBUG   \] (.*) \[tampileur\]$)"));
    QStringList messages;
    for (const QByteArray& line : content.split('\n')) {
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match =
            entry.match(QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line));
        messages.append(match.hasMatch() && line.endsWith('\r')
                            ? match.captured(1)
                            : QStringLiteral("not an entry line: ") + QString::fromUtf8(line));
    }
    return messages;
}

TEST(LogOnAFullDisk, DropsWholeLinesWithoutWaitingAndWritesAgainOnceThereIsRoom) {
    if (const QString reason = PrivateMounts::unavailableReason(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/Logs");
    const QString file = folder + QStringLiteral("/tampileur.00.tampileur.log");
    ASSERT_TRUE(QDir().mkpath(folder));
    SmallTmpfs disk(folder, 64 * 1024);
    ASSERT_TRUE(disk.mounted());

    constexpr int kWhileFull = 300;
    {
        // Room for one entry: once a call has returned, the writer is done with the entries
        // of the calls two or more before it, so a writer stuck on the full disk would hold
        // the calls up.
        AsyncLogWriter writer(folder, QStringLiteral("tampileur"),
                              LogWriterLimits{.queueCapacity = 1});
        writer.Debug(QStringLiteral("before"), kTag);
        const QDeadlineTimer deadline(kLongWait);
        while (!contentOf(file).contains("before")) {
            ASSERT_FALSE(deadline.hasExpired()) << "the first line was not written";
            QThread::msleep(10);
        }

        ASSERT_TRUE(disk.fill());
        for (int line = 0; line < kWhileFull; ++line)
            writer.Debug(QStringLiteral("while full %1").arg(line), kTag);

        ASSERT_TRUE(disk.release());
        writer.Debug(QStringLiteral("room again 1"), kTag);
        writer.Debug(QStringLiteral("room again 2"), kTag);
    }

    // The lines written while full are those few that still fitted on the file's last block,
    // whole and in order; then nothing until there is room again.
    const QStringList messages = messagesOf(contentOf(file));
    ASSERT_GE(messages.size(), 3);
    EXPECT_EQ(messages.first(), QStringLiteral("before"));
    EXPECT_EQ(messages.mid(messages.size() - 2),
              (QStringList{QStringLiteral("room again 1"), QStringLiteral("room again 2")}));
    const QStringList whileFull = messages.mid(1, messages.size() - 3);
    EXPECT_LT(whileFull.size(), kWhileFull) << "the disk was not full";
    int previous = -1;
    for (const QString& message : whileFull) {
        ASSERT_TRUE(message.startsWith(QStringLiteral("while full "))) << message.toStdString();
        const int line = message.mid(11).toInt();
        EXPECT_GT(line, previous);
        previous = line;
    }
}

} // namespace
