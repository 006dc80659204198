// tampileur-store as installers run it: the real executable, its settings from the session's
// settings file, the service password on its standard input.

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestStore.h"
#include "validation/store/uDBMain.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kStorePassword = QStringLiteral("abc123xyz");

struct ToolRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

ToolRun runTool(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess tool;
    tool.start(QStringLiteral(TAMPILEUR_STORE_TOOL), arguments);
    EXPECT_TRUE(tool.waitForStarted(120000));
    tool.write(input);
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(120000));
    ToolRun run;
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.output = QString::fromUtf8(tool.readAllStandardOutput());
    run.errors = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

QStringList initArguments(const QString& quota = QStringLiteral("12")) {
    return {QStringLiteral("init"),
            QStringLiteral("--imei"),
            QStringLiteral("356938035643809"),
            QStringLiteral("--username"),
            QStringLiteral("partner"),
            QStringLiteral("--dealer-id"),
            QStringLiteral("7"),
            QStringLiteral("--parking-id"),
            QStringLiteral("12"),
            QStringLiteral("--client-id"),
            QStringLiteral("3"),
            QStringLiteral("--rule-type"),
            QStringLiteral("1"),
            QStringLiteral("--quota"),
            quota};
}

// The arguments of init with one option's value replaced.
QStringList initWith(const QString& option, const QString& value) {
    QStringList arguments = initArguments();
    arguments[arguments.indexOf(option) + 1] = value;
    return arguments;
}

class StoreToolTest : public ::testing::Test {
protected:
    StoreToolTest() {
        environment_.writeSettings({{QStringLiteral("StorePassword"), kStorePassword}});
    }

    QString path() const { return environment_.storePath(); }
    TDBMain store() const { return TDBMain(path(), kStorePassword); }

    TestEnvironment environment_;
};

TEST_F(StoreToolTest, InitThenShow) {
    const ToolRun init = runTool(initArguments(), "service-secret\n");
    ASSERT_EQ(init.exitCode, 0) << init.errors.toStdString();
    EXPECT_EQ(QFile::permissions(path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser);

    const ToolRun show = runTool({QStringLiteral("show")});
    ASSERT_EQ(show.exitCode, 0) << show.errors.toStdString();
    for (const char* line :
         {"id = 1", "imei = 356938035643809", "username = partner", "password = ********",
          "dealer_id = 7", "parking_id = 12", "client_id = 3", "rule_type = 1", "quota = 12"})
        EXPECT_TRUE(show.output.contains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(show.output.contains(QStringLiteral("service-secret")));

    TDBMain created = store();
    EXPECT_EQ(created.SqlGetPassword(), QStringLiteral("service-secret"));
    EXPECT_EQ(created.SqlGetDealerId(), QStringLiteral("7"));
    EXPECT_EQ(created.SqlGetQuota(), 12);
}

TEST_F(StoreToolTest, InitKeepsAnExistingStoreUnlessForced) {
    ASSERT_EQ(runTool(initArguments(QStringLiteral("12")), "first\n").exitCode, 0);

    const ToolRun again = runTool(initArguments(QStringLiteral("30")), "second\n");
    EXPECT_EQ(again.exitCode, 6);
    EXPECT_TRUE(again.errors.contains(QStringLiteral("--force"))) << again.errors.toStdString();
    EXPECT_EQ(store().SqlGetQuota(), 12);
    EXPECT_EQ(store().SqlGetPassword(), QStringLiteral("first"));

    const ToolRun forced =
        runTool(initArguments(QStringLiteral("30")) << QStringLiteral("--force"), "second\n");
    EXPECT_EQ(forced.exitCode, 0) << forced.errors.toStdString();
    EXPECT_EQ(store().SqlGetQuota(), 30);
    EXPECT_EQ(store().SqlGetPassword(), QStringLiteral("second"));
}

TEST_F(StoreToolTest, SetChangesOneValue) {
    TestStore::write(path(), TestStore::exampleContent(), kStorePassword);
    const QString trickyImei = QStringLiteral("x'; drop table config; --");
    const struct {
        QStringList arguments;
        QByteArray input;
    } changes[] = {
        {{QStringLiteral("set-quota"), QStringLiteral("-3")}, {}},
        {{QStringLiteral("set"), QStringLiteral("imei"), trickyImei}, {}},
        {{QStringLiteral("set"), QStringLiteral("dealer_id"), QStringLiteral("42")}, {}},
        {{QStringLiteral("set"), QStringLiteral("password")}, "new-secret\n"},
    };
    for (const auto& change : changes) {
        const ToolRun run = runTool(change.arguments, change.input);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }

    TDBMain changed = store();
    EXPECT_EQ(changed.SqlGetQuota(), -3);
    EXPECT_EQ(changed.SqlGetImei(), trickyImei);
    EXPECT_EQ(changed.SqlGetDealerId(), QStringLiteral("42"));
    EXPECT_EQ(changed.SqlGetPassword(), QStringLiteral("new-secret"));
    EXPECT_EQ(changed.SqlGetUsername(), QStringLiteral("partner"));
}

struct FailureCase {
    const char* name;
    QStringList arguments;
    QByteArray input;
    bool withStore;
    QString settingsPassword; // the StorePassword setting at the time of the run
    int exitCode;
};

TEST_F(StoreToolTest, FailuresHaveTheirOwnExitCodes) {
    const QString set = QStringLiteral("set");
    const FailureCase cases[] = {
        {"no command", {}, {}, false, kStorePassword, 2},
        {"unknown command", {QStringLiteral("frobnicate")}, {}, false, kStorePassword, 2},
        {"init without options", {QStringLiteral("init")}, "pw\n", false, kStorePassword, 2},
        {"init without service password", initArguments(), {}, false, kStorePassword, 2},
        {"init, quota not a number", initArguments(QStringLiteral("douze")), "pw\n", false,
         kStorePassword, 7},
        {"init, dealer not an integer",
         initWith(QStringLiteral("--dealer-id"), QStringLiteral("4.2")), "pw\n", false,
         kStorePassword, 7},
        {"init without StorePassword", initArguments(), "pw\n", false, QString(), 3},
        {"set-quota not a number",
         {QStringLiteral("set-quota"), QStringLiteral("12x")},
         {},
         true,
         kStorePassword,
         7},
        {"set-quota beyond int",
         {QStringLiteral("set-quota"), QStringLiteral("99999999999")},
         {},
         true,
         kStorePassword,
         7},
        {"integer column, text value",
         {set, QStringLiteral("dealer_id"), QStringLiteral("abc")},
         {},
         true,
         kStorePassword,
         7},
        {"unknown column",
         {set, QStringLiteral("id"), QStringLiteral("5")},
         {},
         true,
         kStorePassword,
         2},
        {"service password on the command line",
         {set, QStringLiteral("password"), QStringLiteral("inline")},
         {},
         true,
         kStorePassword,
         2},
        {"show without a store", {QStringLiteral("show")}, {}, false, kStorePassword, 5},
        {"show with a wrong password",
         {QStringLiteral("show")},
         {},
         true,
         QStringLiteral("wrong0pwd"),
         4},
        {"show without StorePassword", {QStringLiteral("show")}, {}, true, QString(), 3},
    };
    for (const FailureCase& failure : cases) {
        SCOPED_TRACE(failure.name);
        TestEnvironment environment;
        environment.writeSettings({{QStringLiteral("StorePassword"), failure.settingsPassword}});
        QByteArray contentBefore;
        if (failure.withStore) {
            TestStore::write(environment.storePath(), TestStore::exampleContent(), kStorePassword);
            QFile file(environment.storePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            contentBefore = file.readAll();
        }

        const ToolRun run = runTool(failure.arguments, failure.input);
        EXPECT_EQ(run.exitCode, failure.exitCode) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.startsWith(QStringLiteral("tampileur-store : ")))
            << run.errors.toStdString();

        QFile file(environment.storePath());
        EXPECT_EQ(file.exists(), failure.withStore) << "a failed command created the store";
        if (failure.withStore && file.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(file.readAll(), contentBefore) << "a failed command changed the store";
        }
    }
}

} // namespace
