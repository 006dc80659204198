// The installer's step that writes the system settings file: the arguments it takes, and on
// Linux, as root, the folder and the files it takes back from whoever had them.
#include "common/SystemSettingsWrite.h"

#include "common/InstallationSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One refused command line; name becomes the last part of the test's name, so it may hold only
// letters, digits and underscores and must differ from case to case.
struct ArgumentsCase {
    const char* name;
    QStringList arguments;
};

class RefusedArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(RefusedArgumentsTest, SaysWhy) {
    EXPECT_THROW(systemSettingsFromArguments(GetParam().arguments), SettingsError);
}

INSTANTIATE_TEST_SUITE_P(Arguments, RefusedArgumentsTest,
                         testing::Values(
                             // A command line is seen by every user while it runs: no secret on it.
                             ArgumentsCase{"Secret", {"UpdatePassword=p"}},
                             ArgumentsCase{"UnknownKey", {"ServiceRootUrl=https://x"}},
                             ArgumentsCase{"NoEquals", {"ServiceRootURL"}},
                             ArgumentsCase{"Twice", {"PublisherName=a", "PublisherName=b"}}),
                         [](const testing::TestParamInfo<ArgumentsCase>& info) {
                             return info.param.name;
                         });

// ServiceRootURL= has nothing after the sign and gives no entry in the map, rather than an entry
// with an empty text. A value runs from the first equals sign to the end: UpdatePublicKey=RW==
// gives RW==, and the comma and the space of the publisher's name stay as they are.
TEST(SystemSettingsArgumentsTest, AnEmptyValueIsAValueNotGiven) {
    const QMap<QString, QString> values = systemSettingsFromArguments(
        {"ServiceRootURL=", "PublisherName=Astrelin, SAS", "UpdatePublicKey=RW=="});
    EXPECT_EQ(values, (QMap<QString, QString>{{"PublisherName", "Astrelin, SAS"},
                                              {"UpdatePublicKey", "RW=="}}));
}

class SystemSettingsWriteTest : public testing::Test {
protected:
    // A skip raised here also keeps the test's body from running. The explicit chmod is needed
    // because the umask narrows the mode of a folder that mkpath creates, and the tests must start
    // from one that everybody may write.
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the system's folders are root's to prepare";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    }

    // lstat describes a link itself and not what it points to, which the link test relies on. If
    // the call fails, the zeroed status would pass for root's, but the EXPECT has by then failed
    // the test.
    static struct stat statusOf(const QString& path) {
        struct stat status {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << qPrintable(path);
        return status;
    }

    // Must stay declared before folder and file, whose initialisers read its path: members are
    // built in the order of their declaration.
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/Astrelin");
    const QString file = folder + QStringLiteral("/tampileur.ini");
};

TEST_F(SystemSettingsWriteTest, TakesBackTheFolderAndAFileLeftThereThenWritesTheValues) {
    // A user who could write the folder left the file, and may write it still.
    QFile planted(file);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("StorePassword=kept\n");
    planted.close();
    // Handing the file to an owner other than root and opening it to everybody makes both things
    // that the write has to take back.
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);

    writeSystemSettings(file, {{"UpdatePublicKey", "RWQkey"}});

    const struct stat folderStatus = statusOf(folder);
    EXPECT_EQ(folderStatus.st_uid, 0U);
    // The mask drops the file type and keeps the set-id and sticky bits, so the comparison also
    // fails if one of those is set.
    EXPECT_EQ(folderStatus.st_mode & 07777, 0755U);
    const struct stat fileStatus = statusOf(file);
    EXPECT_EQ(fileStatus.st_uid, 0U);
    EXPECT_EQ(fileStatus.st_mode & 022, 0U) << "group or others may still write it";
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The line already in the file stays first and the new key follows it: the values are merged
    // into the file, which is not started afresh.
    EXPECT_EQ(written.readAll(), QByteArray("StorePassword=kept\nUpdatePublicKey=RWQkey\n"));
}

TEST_F(SystemSettingsWriteTest, RefusesALinkInTheFolderAndWritesNothing) {
    const QString elsewhere = root.path() + QStringLiteral("/elsewhere.ini");
    // The link dangles, since elsewhere.ini does not exist. A write that followed it would create
    // that file, which the check on elsewhere would then find.
    ASSERT_TRUE(QFile::link(elsewhere, file));
    EXPECT_THROW(writeSystemSettings(file, {{"UpdatePublicKey", "RWQkey"}}), SettingsError);
    EXPECT_FALSE(QFile::exists(elsewhere));
    EXPECT_TRUE(S_ISLNK(statusOf(file).st_mode));
}

// A mistyped download folder naming one of the machine's folders: its access rules stay.
TEST_F(SystemSettingsWriteTest, LeavesADownloadFolderThatHoldsFoldersAsItIs) {
    // The folder inside is what makes this one a folder that holds folders. The mode is set by
    // hand so that the comparison after the call does not depend on the umask.
    const QString system = root.path() + QStringLiteral("/system");
    ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/inside")));
    ASSERT_EQ(::chmod(QFile::encodeName(system).constData(), 0755), 0);
    EXPECT_THROW(writeSystemSettings(file, {{"UpdateDownloadFolder", system}}), SettingsError);
    EXPECT_EQ(statusOf(system).st_mode & 07777, 0755U);
    // The refusal comes before anything is written, so no settings file naming the refused folder
    // is left behind.
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
