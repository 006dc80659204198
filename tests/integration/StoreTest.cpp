// The store's operations through a real encrypted store file.

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestStore.h"
#include "validation/store/InMemoryDatabase.h"
#include "validation/store/StoreErrors.h"
#include "validation/store/StoreFile.h"
#include "validation/store/uDBMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The fixture gives each test its own environment. Nothing is written at path() by the fixture
// itself: a test must create the store, through storeWith() or otherwise, before it calls open().
class StoreTest : public ::testing::Test {
protected:
    QString path() const { return environment_.storePath(); }

    std::unique_ptr<TDBMain> storeWith(const StoreContent& content) {
        TestStore::write(path(), content);
        return open();
    }

    // Returns a new object on the same file. Reading through it shows what was written to disk,
    // whatever the object that made the change may hold itself.
    std::unique_ptr<TDBMain> open() const {
        return std::make_unique<TDBMain>(path(), TestStore::kPassword);
    }

    // A file that can't be opened fails the test but does not stop it; the result is then an empty
    // array.
    QByteArray fileContent() const {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    TestEnvironment environment_;
};

TEST_F(StoreTest, QuotaTwelveThenZero) {
    const auto store = storeWith(TestStore::exampleContent());
    EXPECT_EQ(store->SqlGetQuota(), 12);
    store->SqlUpdateQuota(0);
    EXPECT_EQ(store->SqlGetQuota(), 0);
    EXPECT_EQ(open()->SqlGetQuota(), 0) << "the update reached the file";
}

TEST_F(StoreTest, NegativeQuotaKeepsItsSign) {
    const auto store = storeWith(TestStore::exampleContent());
    store->SqlUpdateQuota(-3);
    EXPECT_EQ(store->SqlGetQuota(), -3);
    EXPECT_EQ(open()->SqlGetQuota(), -3);
}

TEST_F(StoreTest, EmptyQuotaTableReadsZeroAndStaysEmpty) {
    StoreContent content = TestStore::exampleContent();
    // Leaves the quota table without its row. Reading then gives 0, and an update finds no row to
    // change and must not insert one: after SqlUpdateQuota(5) the quota still reads 0, not 5.
    content.quota.reset();
    const auto store = storeWith(content);
    const QByteArray before = fileContent();

    EXPECT_EQ(store->SqlGetQuota(), 0);
    store->SqlUpdateQuota(5);
    EXPECT_EQ(store->SqlGetQuota(), 0);
    // Compares bytes because the quota would read 0 even after a needless rewrite.
    EXPECT_EQ(fileContent(), before) << "an update that changed nothing rewrote the file";
}

TEST_F(StoreTest, ConfigurationReadsAsText) {
    StoreContent content = TestStore::exampleContent();
    // A number goes in and the text "42" must come out; the other values expected below are those
    // of exampleContent().
    content.config->dealerId = 42;
    const auto store = storeWith(content);
    EXPECT_EQ(store->SqlGetDealerId(), QStringLiteral("42"));
    EXPECT_EQ(store->SqlGetParkingId(), QStringLiteral("12"));
    EXPECT_EQ(store->SqlGetClientId(), QStringLiteral("3"));
    EXPECT_EQ(store->SqlGetRuleType(), QStringLiteral("1"));
    EXPECT_EQ(store->SqlGetImei(), QStringLiteral("356938035643809"));
    EXPECT_EQ(store->SqlGetUsername(), QStringLiteral("partner"));
    EXPECT_EQ(store->SqlGetPassword(), QStringLiteral("service-secret"));
}

TEST_F(StoreTest, NonAsciiTextComesBackUnchanged) {
    StoreContent content = TestStore::exampleContent();
    content.config->username = QStringLiteral("Boulangerie Hélène « centre »");
    EXPECT_EQ(storeWith(content)->SqlGetUsername(),
              QStringLiteral("Boulangerie Hélène « centre »"));
}

TEST_F(StoreTest, NullImeiRaisesAConversionError) {
    StoreContent content = TestStore::exampleContent();
    // An invalid QVariant stands for SQL NULL. A NULL in an existing row raises an error, unlike a
    // missing row, which reads as empty text in MissingConfigRowReadsEmptyText. Other columns of
    // the same row stay readable.
    content.config->imei = QVariant();
    const auto store = storeWith(content);
    EXPECT_THROW(store->SqlGetImei(), ConversionError);
    EXPECT_EQ(store->SqlGetUsername(), QStringLiteral("partner"));
}

TEST_F(StoreTest, MissingConfigRowReadsEmptyText) {
    StoreContent content = TestStore::exampleContent();
    // Only the config row is left out; the quota has its own table and still reads 12.
    content.config.reset();
    const auto store = storeWith(content);
    EXPECT_EQ(store->SqlGetUsername(), QString());
    EXPECT_EQ(store->SqlGetDealerId(), QString());
    EXPECT_EQ(store->SqlGetQuota(), 12);
}

TEST_F(StoreTest, MissingTableRaisesAStoreError) {
    // Builds the image by hand, with a quota table and no config table, then encrypts it into a
    // store file.
    InMemoryDatabase database;
    database.execute(QStringLiteral("create table quota (id integer primary key, quota integer)"));
    database.execute(QStringLiteral("insert into quota values (1, 4)"));
    // TestStore::write() is not used here, so the test makes the store's folder itself before
    // creating the file.
    QDir().mkpath(QFileInfo(path()).path());
    StoreFile(path(), TestStore::kPassword).createWithImage(database.image());

    const auto store = open();
    // Opening does not check for the tables: the quota reads 4, and the missing one shows only
    // when a statement needs it.
    EXPECT_EQ(store->SqlGetQuota(), 4);
    EXPECT_THROW(store->SqlGetUsername(), StoreError);
}

TEST_F(StoreTest, WrongPasswordFailsAtOpenNamingTheFile) {
    TestStore::write(path());
    try {
        // The constructor itself must throw, before any statement runs.
        TDBMain store(path(), QStringLiteral("wrong0pwd"));
        FAIL() << "opened with a wrong password";
    } catch (const StoreOpenError& error) {
        // One cause covers both a wrong password and a file that is no store.
        EXPECT_EQ(error.cause(), StoreOpenError::Cause::WrongPasswordOrNotAStore);
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(path()), -1) << error.what();
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QStringLiteral("mot de passe incorrect")),
                  -1);
    }
}

TEST_F(StoreTest, EachReadSeesTheFileAsItIsNow) {
    const auto store = storeWith(TestStore::exampleContent());
    EXPECT_EQ(store->SqlGetQuota(), 12);
    // The first object was opened before this change and has already read 12, so it must go back
    // to the file to return 30.
    open()->SqlUpdateQuota(30); // another store object, as the store tool would
    EXPECT_EQ(store->SqlGetQuota(), 30);
}

TEST_F(StoreTest, StatementsFailOnceTheFileIsGone) {
    const auto store = storeWith(TestStore::exampleContent());
    // The store object outlives its file. Both a read and an update must then fail, rather than
    // work from earlier content or start a new store.
    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_THROW(store->SqlGetQuota(), StoreError);
    EXPECT_THROW(store->SqlUpdateQuota(1), StoreError);
    EXPECT_FALSE(QFile::exists(path())) << "a statement created the file";
}

} // namespace
