// The platform's files, guard and program facts as every system's version must give them: what
// the store, the log and the start-up rely on whatever system runs them. Behaviour that only
// one system has (modes, links, named pipes) is tested with that system's callers.

#include "platform/AppendOnlyFile.h"
#include "platform/AtomicFile.h"
#include "platform/ExecutableFile.h"
#include "platform/RegularFile.h"
#include "platform/SingleInstanceGuard.h"
#include "platform/StackTrace.h"
#include "platform/TemporaryFileName.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace {

class PlatformFilesTest : public testing::Test {
protected:
    QString path(const QString& name) const { return folder_.filePath(name); }
    std::filesystem::path filePath(const QString& name) const {
        return std::filesystem::path(path(name).toStdU16String());
    }

    void writeFile(const QString& name, const QByteArray& content) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    QByteArray readFile(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QStringList entries() const {
        return QDir(folder_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    QTemporaryDir folder_;
};

TEST_F(PlatformFilesTest, ReplaceWritesTheWholeContentAndLeavesNoTemporaryFile) {
    AtomicFile::replace(path("store.db"), "first");
    EXPECT_EQ(readFile("store.db"), "first");
    // A larger and then a smaller content: nothing of the older one may remain.
    AtomicFile::replace(path("store.db"), QByteArray(100000, 'x'));
    AtomicFile::replace(path("store.db"), "second");
    EXPECT_EQ(readFile("store.db"), "second");
    EXPECT_EQ(entries(), QStringList{"store.db"});
}

TEST_F(PlatformFilesTest, ReplaceRemovesTheTemporaryFilesThatKilledWritesLeft) {
    // What a write killed between its creation and its rename leaves: its temporary file,
    // which nobody holds any more. Files of another name stay, as do names that only look
    // alike.
    writeFile("store.db.a1B2c3.tmp", "half");
    writeFile("other.db.a1B2c3.tmp", "another file's");
    writeFile("store.db.a1B2c.tmp", "not a temporary name");
    AtomicFile::replace(path("store.db"), "complete");
    EXPECT_EQ(readFile("store.db"), "complete");
    QStringList expected{"other.db.a1B2c3.tmp", "store.db", "store.db.a1B2c.tmp"};
    EXPECT_EQ(entries(), expected);
}

TEST_F(PlatformFilesTest, CreateRefusesAnExistingNameWithoutTouchingIt) {
    AtomicFile::create(path("store.db"), "new");
    EXPECT_EQ(readFile("store.db"), "new");
    try {
        AtomicFile::create(path("store.db"), "again");
        FAIL() << "an existing file was replaced";
    } catch (const AtomicFile::Error& error) {
        EXPECT_TRUE(error.alreadyExists()) << error.what();
    }
    EXPECT_EQ(readFile("store.db"), "new");
    EXPECT_EQ(entries(), QStringList{"store.db"});
}

TEST_F(PlatformFilesTest, ReplaceRefusesAFolderAtTheName) {
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("store.db")));
    try {
        AtomicFile::replace(path("store.db"), "content");
        FAIL() << "a folder was replaced";
    } catch (const AtomicFile::Error& error) {
        EXPECT_FALSE(error.alreadyExists());
    }
    EXPECT_TRUE(QFileInfo(path("store.db")).isDir());
}

TEST_F(PlatformFilesTest, TemporaryNamesAreRecognisedExactly) {
    using TemporaryFileName::isTemporaryNameOf;
    const struct {
        const char* entry;
        bool temporary;
    } cases[] = {
        {"store.db.Ab3dE9.tmp", true},   {"store.db.Ab3dE.tmp", false},  // five random characters
        {"store.db.Ab3dE9x.tmp", false},                                 // seven
        {"store.db.Ab-dE9.tmp", false},                                  // not a letter or digit
        {"store.db.Ab3dE9.tm", false},   {"store.dbXAb3dE9.tmp", false}, // no dot after the name
        {"other.db.Ab3dE9.tmp", false},
    };
    for (const auto& [entry, temporary] : cases)
        EXPECT_EQ(isTemporaryNameOf(entry, "store.db"), temporary) << entry;
}

TEST_F(PlatformFilesTest, ReadAllTellsWhyAFileCannotBeRead) {
    using Failure = RegularFile::Failure;
    writeFile("settings.ini", "Key=value\n");
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("folder")));
    EXPECT_EQ(RegularFile::readAll(path("settings.ini")), "Key=value\n");

    const struct {
        const char* name;
        Failure failure;
    } cases[] = {
        {"missing.ini", Failure::FileMissing},
        {"missing-folder/settings.ini", Failure::FolderMissing},
        {"folder", Failure::NotRegularFile},
    };
    for (const auto& [name, expected] : cases) {
        std::optional<Failure> failure;
        try {
            RegularFile::readAll(path(name));
        } catch (const RegularFile::Error& error) {
            failure = error.failure();
        }
        EXPECT_EQ(failure, expected) << name;
    }
}

TEST_F(PlatformFilesTest, AppendsOfTwoWritersLandWholeAtTheEnd) {
    AppendOnlyFile first;
    AppendOnlyFile second;
    ASSERT_TRUE(first.open(filePath("log.txt")));
    ASSERT_TRUE(second.open(filePath("log.txt")));
    ASSERT_TRUE(first.append("one\n"));
    ASSERT_TRUE(second.append("two\n"));
    ASSERT_TRUE(first.append("three\n"));
    EXPECT_EQ(first.size(), 14);
    EXPECT_EQ(second.size(), 14);
    EXPECT_EQ(readFile("log.txt"), "one\ntwo\nthree\n");
}

TEST_F(PlatformFilesTest, AppendKeepsWhatTheFileHeldAndRefusesAFolder) {
    writeFile("log.txt", "earlier\n");
    AppendOnlyFile file;
    ASSERT_TRUE(file.open(filePath("log.txt")));
    ASSERT_TRUE(file.append("later\n"));
    EXPECT_EQ(readFile("log.txt"), "earlier\nlater\n");

    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("folder")));
    AppendOnlyFile folder;
    EXPECT_FALSE(folder.open(filePath("folder")));
    EXPECT_FALSE(folder.isOpen());
}

TEST(SingleInstanceGuardTest, OneHolderPerNameUntilItIsGone) {
    const TestEnvironment session;
    const QString name =
        QStringLiteral("PLATFORM_TEST_GUARD_%1").arg(QCoreApplication::applicationPid());
    std::optional<SingleInstanceGuard> first(std::in_place, name);
    ASSERT_EQ(first->acquire(), SingleInstanceGuard::Outcome::Acquired);
    SingleInstanceGuard second(name);
    EXPECT_EQ(second.acquire(), SingleInstanceGuard::Outcome::AlreadyRunning);
    SingleInstanceGuard otherName(name + QStringLiteral("_OTHER"));
    EXPECT_EQ(otherName.acquire(), SingleInstanceGuard::Outcome::Acquired);
    first.reset();
    SingleInstanceGuard third(name);
    EXPECT_EQ(third.acquire(), SingleInstanceGuard::Outcome::Acquired);
}

TEST(ProgramFactsTest, NameTheRunningProgramAndItsStack) {
    EXPECT_EQ(ExecutableFile::baseName(), QStringLiteral("platform_files_test"));
    const QStringList frames = currentStackTrace().split(QStringLiteral(" | "));
    EXPECT_GE(frames.size(), 2) << frames.join(QLatin1Char('\n')).toStdString();
}

} // namespace
