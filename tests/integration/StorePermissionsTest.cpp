// What a change leaves of the store file besides its content: its mode, group and (where the
// writer may set it) owner; a link at its name, never followed; no temporary file of a killed
// write, for long.

#include "tests/support/OtherUserSanitizers.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestStore.h"
#include "validation/store/StoreCreation.h"
#include "validation/store/StoreErrors.h"
#include "validation/store/uDBMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLongWait = 120000; // ms; a generous bound for a loaded machine
constexpr uid_t kRoot = 0;
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr gid_t kDaemon = 1; // a group that nobody is not a member of

struct Ownership {
    mode_t mode;
    uid_t owner;
    gid_t group;

    bool operator==(const Ownership&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Ownership& facts) {
    return stream << std::oct << facts.mode << std::dec << ' ' << facts.owner << ':' << facts.group;
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

Ownership ownershipOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(encoded(path).constData(), &status), 0) << path.toStdString();
    return {static_cast<mode_t>(status.st_mode & 07777), status.st_uid, status.st_gid};
}

void give(const QString& path, const Ownership& facts) {
    ASSERT_EQ(::chown(encoded(path).constData(), facts.owner, facts.group), 0);
    ASSERT_EQ(::chmod(encoded(path).constData(), facts.mode), 0);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

class StorePermissionsTest : public ::testing::Test {
protected:
    StorePermissionsTest() { TestStore::write(path()); }

    QString path() const { return environment_.storePath(); }
    QString folder() const { return QFileInfo(path()).path(); }
    QString inFolder(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    QStringList folderEntries() const {
        return QDir(folder()).entryList(
            QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    }
    int storedQuota() const { return TDBMain(path(), TestStore::kPassword).SqlGetQuota(); }

    TestEnvironment environment_;
};

TEST_F(StorePermissionsTest, AWriteKeepsModeOwnerAndGroup) {
    const Ownership cases[] = {
        {0664, kRoot, kDaemon},    // made by the installer, shared with a group
        {0660, kNobody, kDaemon},  // another user's store, shared with a group
        {0600, kNobody, kNoGroup}, // another user's private store
        {0644, kRoot, kRoot},      // readable by everyone
    };
    TDBMain store(path(), TestStore::kPassword);
    int quota = 0;
    for (const Ownership& facts : cases) {
        SCOPED_TRACE(::testing::Message() << facts);
        give(path(), facts);
        store.SqlUpdateQuota(++quota);
        EXPECT_EQ(ownershipOf(path()), facts);
        EXPECT_EQ(storedQuota(), quota);
    }
}

TEST_F(StorePermissionsTest, ALinkAtTheStorePathIsNeitherReadNorReplaced) {
    const QString target = inFolder(QStringLiteral("elsewhere.db"));
    ASSERT_TRUE(QFile::rename(path(), target));
    ASSERT_EQ(::symlink("elsewhere.db", encoded(path()).constData()), 0);
    const QByteArray targetContent = contentOf(target);

    try {
        TDBMain store(path(), TestStore::kPassword);
        ADD_FAILURE() << "opened through a link";
    } catch (const StoreOpenError& error) {
        EXPECT_EQ(error.cause(), StoreOpenError::Cause::NotAStore);
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("lien symbolique")))
            << error.what();
    }
    // Replacing the whole store (tampileur-store init --force) refuses the link as well.
    try {
        createStore(path(), TestStore::kPassword, TestStore::exampleContent(),
                    ExistingStore::Replace);
        ADD_FAILURE() << "replaced a link";
    } catch (const StoreError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("lien symbolique")))
            << error.what();
    }

    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(contentOf(target), targetContent);
    EXPECT_EQ(folderEntries(),
              (QStringList{QStringLiteral("elsewhere.db"), QStringLiteral("tampileur.db")}));
}

TEST_F(StorePermissionsTest, TemporaryFilesOfKilledWritesGoAtTheNextWrite) {
    // Left by writers killed half-way: nobody holds them any more.
    const QStringList leftovers{QStringLiteral("tampileur.db.a1B2c3.tmp"),
                                QStringLiteral("tampileur.db.ZZZZZZ.tmp")};
    for (const QString& name : leftovers)
        writeFile(inFolder(name), QByteArray(4096, 'x'));
    // The temporary file of a write under way elsewhere: its writer holds a lock on it.
    const QString underWay = inFolder(QStringLiteral("tampileur.db.q9W8e7.tmp"));
    writeFile(underWay, QByteArray(4096, 'y'));
    const int lockedHandle = ::open(encoded(underWay).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lockedHandle, 0);
    ASSERT_EQ(::flock(lockedHandle, LOCK_EX), 0);
    // Files that only look alike, and a link named like a leftover.
    const QStringList others{
        QStringLiteral("other.db.a1B2c3.tmp"), QStringLiteral("tampileur.db.backup"),
        QStringLiteral("tampileur.db.a1B2c.tmp"), QStringLiteral("tampileur.db.a1B2c3.tmp.old")};
    for (const QString& name : others)
        writeFile(inFolder(name), "keep");
    ASSERT_EQ(::symlink("tampileur.db.backup",
                        encoded(inFolder(QStringLiteral("tampileur.db.L1nk00.tmp"))).constData()),
              0);

    TDBMain(path(), TestStore::kPassword).SqlUpdateQuota(40);
    ::close(lockedHandle);

    QStringList expected = others;
    expected << QStringLiteral("tampileur.db") << QStringLiteral("tampileur.db.L1nk00.tmp")
             << QStringLiteral("tampileur.db.q9W8e7.tmp");
    expected.sort();
    EXPECT_EQ(folderEntries(), expected);
    EXPECT_EQ(contentOf(inFolder(QStringLiteral("tampileur.db.backup"))), "keep");
    EXPECT_EQ(storedQuota(), 40);

    // Once its writer is gone, the next write removes that one too.
    TDBMain(path(), TestStore::kPassword).SqlUpdateQuota(41);
    EXPECT_FALSE(QFile::exists(underWay));
}

// A write by another user of the machine (nobody), through the store's own code run in a
// child process as that user.
struct OtherUserCase {
    const char* name;
    Ownership store;
    Ownership folder;
    const char* groups; // setpriv's option for nobody's supplementary groups
    bool succeeds;
    Ownership storeAfter;
    const char* cause; // part of the error when the write is refused
};

const OtherUserCase kOtherUserCases[] = {
    {"a member of the store's group",
     {0664, kRoot, kDaemon},
     {0775, kRoot, kDaemon},
     "--groups=1",
     true,
     {0664, kNobody, kDaemon},
     ""},
    {"a user who may not write the file",
     {0644, kRoot, kDaemon},
     {0777, kRoot, kRoot},
     "--clear-groups",
     false,
     {0644, kRoot, kDaemon},
     "droit d'écriture sur le fichier"},
    {"a user who cannot keep the store's group",
     {0666, kRoot, kDaemon},
     {0777, kRoot, kRoot},
     "--clear-groups",
     false,
     {0666, kRoot, kDaemon},
     "groupe « daemon »"},
};

TEST_F(StorePermissionsTest, AnotherUserKeepsTheStoreSharedOrChangesNothing) {
    // Let nobody reach the store's folder.
    QString step = environment_.root();
    ASSERT_EQ(::chmod(encoded(step).constData(), 0755), 0);
    for (const QString& part : QDir(step).relativeFilePath(folder()).split(QLatin1Char('/'))) {
        step += QLatin1Char('/') + part;
        ASSERT_EQ(::chmod(encoded(step).constData(), 0755), 0);
    }
    // Nobody may not reach the build folder (a checkout in a private home folder): the writer and
    // what its sanitizers read are run from copies beside the store.
    const QString writerProgram = environment_.root() + QStringLiteral("/store_quota_writer");
    ASSERT_TRUE(QFile::copy(QStringLiteral(STORE_QUOTA_WRITER), writerProgram));
    const OtherUserSanitizers sanitizers(environment_.root());
    for (const OtherUserCase& userCase : kOtherUserCases) {
        SCOPED_TRACE(userCase.name);
        give(path(), userCase.store);
        give(folder(), userCase.folder);
        const int before = storedQuota();
        const QByteArray contentBefore = contentOf(path());

        QProcess writer;
        writer.setProcessEnvironment(sanitizers.environment());
        writer.start(QStringLiteral("setpriv"),
                     {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                      QString::fromLatin1(userCase.groups), QStringLiteral("--"), writerProgram,
                      path(), QStringLiteral("1")});
        ASSERT_TRUE(writer.waitForStarted(kLongWait));
        writer.write(TestStore::kPassword.toUtf8() + '\n');
        writer.closeWriteChannel();
        ASSERT_TRUE(writer.waitForFinished(kLongWait));
        const QString errors = QString::fromUtf8(writer.readAllStandardError());
        EXPECT_EQ(sanitizers.takeReports(), QString());

        EXPECT_EQ(writer.exitCode(), userCase.succeeds ? 0 : 1) << errors.toStdString();
        EXPECT_EQ(ownershipOf(path()), userCase.storeAfter);
        if (userCase.succeeds) {
            EXPECT_EQ(storedQuota(), before + 1);
        } else {
            EXPECT_TRUE(errors.contains(QStringLiteral("La modification n'a pas pu être "
                                                       "enregistrée")))
                << errors.toStdString();
            EXPECT_TRUE(errors.contains(QString::fromUtf8(userCase.cause))) << errors.toStdString();
            EXPECT_EQ(contentOf(path()), contentBefore);
        }
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("tampileur.db")});
    }
}

} // namespace
