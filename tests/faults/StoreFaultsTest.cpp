// The store's disk and folder failing while the validator runs: a clear error, the store's
// content kept, and everything as before once the fault is repaired; through the store itself
// and through a scan in the main window.

#include "tests/faults/StoreFaults.h"

#include "tests/gui/MainWindowFixture.h"
#include "validation/store/StoreErrors.h"

#include <QFileInfo>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct FaultCase {
    const char* name;
    StoreFault fault;
    // What the error says of the cause.
    QString cause;
    // The file is still there and readable: only changes fail.
    bool readable;
};

void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

CannedAnswer validated(int quota) {
    CannedAnswer answer;
    answer.body = R"({"status":"ok","quota":)" + QByteArray::number(quota) + "}";
    answer.contentType = "application/json";
    return answer;
}

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

const auto kFaults = testing::Values(
    FaultCase{"DiskFull", StoreFault::DiskFull, systemMessage(ENOSPC), true},
    FaultCase{"ReadOnlyFolder", StoreFault::ReadOnlyFolder, systemMessage(EROFS), true},
    FaultCase{"StoreIsAFolder", StoreFault::StoreIsAFolder,
              QStringLiteral("ce n'est pas un fichier ordinaire"), false},
    FaultCase{"StoreDeleted", StoreFault::StoreDeleted, QStringLiteral("le fichier n'existe pas"),
              false});

class StoreUnderFault : public testing::TestWithParam<FaultCase> {
protected:
    TestEnvironment environment;
    FaultyStoreFolder folder{environment.storePath()};
};

TEST_P(StoreUnderFault, FailsClearlyKeepsItsContentAndGoesOnOnceRepaired) {
    const FaultCase& fault = GetParam();
    if (const QString reason = FaultyStoreFolder::unavailableReason(fault.fault); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    ASSERT_TRUE(folder.prepare(fault.fault));
    TestStore::write(environment.storePath());
    TDBMain store(environment.storePath(), TestStore::kPassword);
    ASSERT_TRUE(folder.make(fault.fault));

    try {
        store.SqlUpdateQuota(5);
        FAIL() << "the update reported success";
    } catch (const StoreError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(fault.cause)) << error.what();
    }
    if (fault.readable) {
        EXPECT_EQ(store.SqlGetQuota(), 12);
        EXPECT_EQ(TDBMain(environment.storePath(), TestStore::kPassword).SqlGetQuota(), 12);
        EXPECT_EQ(folder.storeFolderEntries(), QStringList{QStringLiteral("tampileur.db")});
    } else {
        EXPECT_THROW(store.SqlGetQuota(), StoreError);
        EXPECT_FALSE(QFileInfo(environment.storePath()).isFile()) << "a statement made a file";
    }

    ASSERT_TRUE(folder.repair(fault.fault));
    EXPECT_EQ(store.SqlGetQuota(), 12);
    store.SqlUpdateQuota(5);
    EXPECT_EQ(store.SqlGetQuota(), 5);
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreUnderFault, kFaults,
                         [](const auto& info) { return std::string(info.param.name); });

// The main window of the window tests, on a store folder where faults can be made.
class ValidationUnderStoreFault : public MainWindowTest,
                                  public testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        if (const QString reason = FaultyStoreFolder::unavailableReason(GetParam().fault);
            !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(folder.prepare(GetParam().fault));
        MainWindowTest::SetUp();
    }

    FaultyStoreFolder folder{environment.storePath()};
};

TEST_P(ValidationUnderStoreFault, ShowsTheErrorAndTheNextScanValidatesOnceRepaired) {
    const FaultCase& fault = GetParam();
    ASSERT_TRUE(folder.make(fault.fault));
    MessageBoxes boxes;
    // A readable store gives the request what it needs: the service validates the ticket,
    // and only its new quota cannot be stored.
    if (fault.readable)
        service().queueAnswer(validated(17));
    const qsizetype requestsBefore = requestsSoFar();

    scan({freshTicket()});
    ASSERT_TRUE(waitUntil([&] { return !boxes.seen().isEmpty(); }));
    EXPECT_EQ(boxes.seen().first().title, "Tampileur");
    EXPECT_TRUE(boxes.seen().first().text.contains(fault.cause))
        << boxes.seen().first().text.toStdString();
    EXPECT_EQ(requestsSoFar() - requestsBefore, fault.readable ? 1 : 0);
    // A validated ticket is shown as validated, with the quota the service gave.
    EXPECT_EQ(outcomeText(),
              fault.readable ? "Le ticket a été validé avec succés" : "En attente d'un ticket");
    EXPECT_EQ(quotaText(), fault.readable ? "17" : "12");
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(child<QToolButton>("btnGetQuotas")->isEnabled());

    ASSERT_TRUE(folder.repair(fault.fault));
    EXPECT_EQ(store->SqlGetQuota(), 12);
    service().queueAnswer(validated(16));
    scan({freshTicket()});
    EXPECT_EQ(outcomeText(), "Le ticket a été validé avec succés");
    EXPECT_EQ(quotaText(), "16");
    EXPECT_EQ(store->SqlGetQuota(), 16);
    EXPECT_EQ(boxes.seen().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, ValidationUnderStoreFault, kFaults,
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
