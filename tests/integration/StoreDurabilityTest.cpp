// What reaches the disk: only ciphertext, and always a whole store, whatever happens to the
// writer; and statements from several threads that do not trip over each other.

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestStore.h"
#include "validation/store/EncryptedDatabase.h"
#include "validation/store/StoreErrors.h"
#include "validation/store/uDBMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr int kLongWait = 120000; // ms; a generous bound for a loaded machine

class StoreDurabilityTest : public ::testing::Test {
protected:
    QString path() const { return environment_.storePath(); }
    QString folder() const { return QFileInfo(path()).path(); }

    std::unique_ptr<TDBMain> open() const {
        return std::make_unique<TDBMain>(path(), TestStore::kPassword);
    }

    QByteArray fileContent() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList folderEntries() const {
        return QDir(folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }

    TestEnvironment environment_;
};

// Every file under `root` that holds one of `needles`, as "file: needle".
QStringList filesHolding(const QString& root, const QList<QByteArray>& needles) {
    QStringList found;
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString name = files.next();
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue; // a temporary file that was renamed meanwhile
        const QByteArray content = file.readAll();
        for (const QByteArray& needle : needles) {
            if (content.contains(needle))
                found.append(name + QStringLiteral(": ") + QString::fromUtf8(needle));
        }
    }
    return found;
}

TEST_F(StoreDurabilityTest, NoPlaintextReachesTheDisk) {
    // SQLite would put temporary files here if it made any.
    const QString temporaryFolder = environment_.root() + QStringLiteral("/tmp");
    QDir().mkpath(temporaryFolder);
    const QByteArray savedTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporaryFolder.toUtf8());
    qputenv("SQLITE_TMPDIR", temporaryFolder.toUtf8());

    StoreContent content = TestStore::exampleContent();
    content.config->imei = QStringLiteral("IMEI-CLEARTEXT-4711");
    content.config->username = QStringLiteral("user-cleartext-0815");
    TestStore::write(path(), content);
    const auto store = open();
    const QList<QByteArray> needles{"IMEI-CLEARTEXT-4711", "user-cleartext-0815",
                                    QByteArray("SQLite format 3", 15)};

    std::atomic<bool> updating{true};
    std::thread updates([&] {
        for (int quota = 0; quota < 150; ++quota)
            store->SqlUpdateQuota(quota);
        updating = false;
    });
    QStringList found;
    do {
        found += filesHolding(environment_.root(), needles);
    } while (updating);
    updates.join();
    found += filesHolding(environment_.root(), needles);

    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(store->SqlGetImei(), QStringLiteral("IMEI-CLEARTEXT-4711"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("tampileur.db")});
    EXPECT_TRUE(QDir(temporaryFolder).isEmpty());
    EXPECT_EQ(QFile::permissions(path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser);

    qunsetenv("SQLITE_TMPDIR");
    if (savedTmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmpdir);
}

// Reads the values the writer printed as complete lines.
void readValues(QProcess& writer, QList<int>& values) {
    while (writer.canReadLine())
        values.append(writer.readLine().trimmed().toInt());
}

TEST_F(StoreDurabilityTest, KilledWriterLeavesTheOldOrTheNewQuota) {
    TestStore::write(path());
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const int before = open()->SqlGetQuota();

        QProcess writer;
        writer.start(QStringLiteral(STORE_QUOTA_WRITER), {path()});
        ASSERT_TRUE(writer.waitForStarted(kLongWait));
        writer.write(TestStore::kPassword.toUtf8() + '\n');
        writer.closeWriteChannel();

        // Let it store a random number of values, then kill it at a random moment of the next.
        const int wanted = QRandomGenerator::global()->bounded(1, 25);
        QList<int> written;
        while (written.size() < wanted) {
            ASSERT_EQ(writer.state(), QProcess::Running)
                << writer.readAllStandardError().toStdString();
            writer.waitForReadyRead(kLongWait);
            readValues(writer, written);
        }
        QThread::usleep(QRandomGenerator::global()->bounded(5000));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(kLongWait));
        readValues(writer, written);

        const int last = written.isEmpty() ? before : written.last();
        EXPECT_EQ(written.first(), before + 1);
        int stored = 0;
        ASSERT_NO_THROW(stored = open()->SqlGetQuota());
        EXPECT_TRUE(stored == last || stored == last + 1)
            << "stored " << stored << ", last reported " << last;
    }
    // A killed write may leave its temporary file; the next write clears every such file.
    open()->SqlUpdateQuota(0);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("tampileur.db")});
}

TEST_F(StoreDurabilityTest, ConcurrentStatementsRunOneAtATime) {
    TestStore::write(path());
    EncryptedDatabase database(path(), TestStore::kPassword);
    constexpr int kThreads = 4;
    constexpr int kIncrements = 12;
    // Each statement reads the file, changes it and writes it back: two statements that
    // overlapped would both start from the same quota, and one increment would be lost.
    const QString increment = QStringLiteral("update quota set quota=quota+1 where id=1");

    std::mutex failuresMutex;
    QStringList failures;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&] {
            try {
                for (int step = 0; step < kIncrements; ++step) {
                    database.execute(increment);
                    const ScalarValue username =
                        database.scalar(QStringLiteral("select username from config where id=1"));
                    if (ScalarConversion::toText(username) != QStringLiteral("partner")) {
                        const std::lock_guard lock(failuresMutex);
                        failures.append(
                            QStringLiteral("read %1").arg(ScalarConversion::toText(username)));
                    }
                }
            } catch (const std::exception& error) {
                const std::lock_guard lock(failuresMutex);
                failures.append(QString::fromUtf8(error.what()));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(open()->SqlGetQuota(), 12 + kThreads * kIncrements);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("tampileur.db")});
}

TEST_F(StoreDurabilityTest, FailedWriteKeepsTheOldContent) {
    TestStore::write(path());
    const auto store = open();
    const QByteArray before = fileContent();

    // Files may not grow beyond 1 KiB for a moment: writing the new image fails, even as root.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(store->SqlUpdateQuota(99), StoreError);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_EQ(fileContent(), before);
    EXPECT_EQ(store->SqlGetQuota(), 12);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("tampileur.db")});
    store->SqlUpdateQuota(99);
    EXPECT_EQ(store->SqlGetQuota(), 99);
}

} // namespace
