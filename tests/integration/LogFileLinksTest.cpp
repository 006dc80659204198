#include "tests/integration/LogTestFiles.h"
#include "tests/integration/RotatingLogFileFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// The log files against symbolic links and named pipes left in the log folder: Linux's own,
// since Windows's links need a privilege the tests do not have and it has no named pipes in
// folders.
namespace {

// What someone who may write the log folder could leave at the current file's name, to have
// the log written elsewhere or to stall its writer.
struct PlantedEntry {
    const char* name;
    void (*plant)(const QByteArray& current, const QByteArray& outside);
};

const PlantedEntry kPlantedEntries[] = {
    {"link to an existing file",
     [](const QByteArray& current, const QByteArray& outside) {
         QFile victim(QFile::decodeName(outside));
         ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
         victim.write("untouched\r\n");
         ASSERT_EQ(::symlink(outside.constData(), current.constData()), 0);
     }},
    {"link to a missing file",
     [](const QByteArray& current, const QByteArray& outside) {
         ASSERT_EQ(::symlink(outside.constData(), current.constData()), 0);
     }},
    {"named pipe",
     [](const QByteArray& current, const QByteArray&) {
         ASSERT_EQ(::mkfifo(current.constData(), 0600), 0);
     }},
};

TEST_F(RotatingLogFileTest, WritesNothingThroughWhatIsPlantedAtTheCurrentName) {
    for (const PlantedEntry& planted : kPlantedEntries) {
        SCOPED_TRACE(planted.name);
        QTemporaryDir outsideFolder;
        const QString outside = outsideFolder.path() + QStringLiteral("/victim");
        QDir().mkpath(folder());
        planted.plant(QFile::encodeName(file(0)), QFile::encodeName(outside));
        const bool outsideExisted = QFile::exists(outside);

        RotatingLogFile log = makeFile();
        log.append(lineOfSize(1, 30));
        log.flush();
        EXPECT_EQ(QFile::exists(outside), outsideExisted);
        if (outsideExisted) {
            EXPECT_EQ(readLogLines(outside), QList<QByteArray>{"untouched"});
        }

        // Once the planted entry is gone, logging resumes.
        ASSERT_TRUE(QFile::remove(file(0)));
        log.append(lineOfSize(2, 30));
        log.flush();
        EXPECT_EQ(readLogLines(file(0)), QList<QByteArray>{withoutLineEnd(lineOfSize(2, 30))});
        ASSERT_TRUE(QFile::remove(file(0)));
    }
}

TEST_F(RotatingLogFileTest, RotationMovesAndRemovesLinksNeverWhatTheyPointTo) {
    QTemporaryDir outsideFolder;
    QDir().mkpath(folder());
    for (int index : {1, 2}) {
        const QString victim = outsideFolder.path() + QStringLiteral("/victim%1").arg(index);
        QFile victimFile(victim);
        ASSERT_TRUE(victimFile.open(QIODevice::WriteOnly));
        victimFile.write("untouched\r\n");
        ASSERT_TRUE(QFile::link(victim, file(index)));
    }

    RotatingLogFile log = makeFile();
    // Every line crosses the limit of a file that holds a START line, so each one rotates.
    for (int number = 1; number <= 3; ++number)
        log.append(lineOfSize(number, 101));
    log.flush();

    for (int index : {1, 2}) {
        EXPECT_EQ(readLogLines(outsideFolder.path() + QStringLiteral("/victim%1").arg(index)),
                  QList<QByteArray>{"untouched"});
        EXPECT_FALSE(QFileInfo(file(index)).isSymLink());
    }
    EXPECT_EQ(readLogLines(file(1)).at(1), withoutLineEnd(lineOfSize(3, 101)));
}

} // namespace
