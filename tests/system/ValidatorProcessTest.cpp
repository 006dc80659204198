#include "CounterInstallation.h"
#include "DrivenValidator.h"
#include "TestStore.h"
#include "uDBMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kWaitMs = DrivenValidator::kWaitMs;
const QString kTicket = QStringLiteral("a1234560+0ABCDEF5x");

class ValidatorProcessTest : public testing::Test, protected CounterInstallation {
protected:
    int storedQuota() const {
        return TDBMain(environment.storePath(), TestStore::kPassword).SqlGetQuota();
    }
    QString versionFile() const {
        return environment.sharedDocuments() + QStringLiteral("/Astrelin/Tampileur/version.txt");
    }
    QByteArray versionFileContent() const {
        QFile file(versionFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Waits until the service has received a validation request.
    bool waitForRequest() {
        QElapsedTimer clock;
        clock.start();
        while (service->receivedRequests().isEmpty()) {
            if (clock.elapsed() > kWaitMs)
                return false;
            QThread::msleep(50);
        }
        return true;
    }
};

TEST_F(ValidatorProcessTest, ABarcodeGoesThroughTheServiceToItsOutcome) {
    DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN));
    ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();
    ASSERT_TRUE(validator.waitForLine("quota 12"));
    EXPECT_TRUE(validator.waitForLine("outcome En attente d'un ticket"));

    validator.say("scan " + kTicket.toUtf8());
    ASSERT_TRUE(validator.waitForLine("outcome Le ticket a été validé avec succés"))
        << validator.lines().join('\n').toStdString();
    ASSERT_TRUE(validator.waitForLine("quota 24"));
    EXPECT_EQ(storedQuota(), 24);

    // The same ticket again: the service refuses it.
    validator.say("scan " + kTicket.toUtf8());
    ASSERT_TRUE(validator.waitForLine("outcome Ce ticket a déja été validé"));
    sendUpdateReady();
    ASSERT_TRUE(validator.waitForEnd());
}

TEST_F(ValidatorProcessTest, TheUpdatersSignalEndsTheProgramAtOnceInTheMiddleOfAValidation) {
    CannedAnswer slow;
    slow.body = R"({"status":"ok","quota":3})";
    slow.delayBeforeSeconds = 10;
    service->queueAnswer(slow);
    DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN));
    ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();
    validator.say("scan " + kTicket.toUtf8());
    ASSERT_TRUE(waitForRequest());

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    sendUpdateReady();
    ASSERT_TRUE(validator.waitForEnd());
    const qint64 endedAfter = sinceSignal.elapsed();
    RecordProperty("EndedAfterMs", QString::number(endedAfter).toStdString());
    // Well before the service's answer was due.
    EXPECT_LT(endedAfter, 8000);
    EXPECT_EQ(validator.exitStatus(), QProcess::NormalExit) << validator.errors().constData();
    EXPECT_EQ(validator.exitCode(), 0);
    EXPECT_FALSE(validator.lines().contains("outcome Le ticket a été validé avec succés"));
    EXPECT_EQ(storedQuota(), 12);
}

TEST_F(ValidatorProcessTest, TheEndOfTheSessionEndsTheProgramInOrderDuringAValidation) {
    CannedAnswer slow;
    slow.body = R"({"status":"ok","quota":3})";
    slow.delayBeforeSeconds = 10;
    service->queueAnswer(slow);
    DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN));
    ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();
    validator.say("scan " + kTicket.toUtf8());
    ASSERT_TRUE(waitForRequest());

    ::kill(static_cast<pid_t>(validator.pid()), SIGTERM);
    ASSERT_TRUE(validator.waitForEnd());
    EXPECT_EQ(validator.exitStatus(), QProcess::NormalExit) << validator.errors().constData();
    EXPECT_EQ(validator.exitCode(), 0);
    EXPECT_EQ(storedQuota(), 12);
}

TEST_F(ValidatorProcessTest, RewritesTheVersionFileAtEveryStart) {
    for (const QByteArray& before : {QByteArray("0.9.9.9\r\nold content\r\n"), QByteArray()}) {
        QFile old(versionFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(before);
        old.close();

        DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN));
        ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();
        EXPECT_EQ(versionFileContent(), QByteArray("1.0.8.0\r\n"));
        sendUpdateReady();
        ASSERT_TRUE(validator.waitForEnd());
    }
}

TEST_F(ValidatorProcessTest, TakesNoQtOptionsFromTheCommandLine) {
    QTemporaryFile styleSheet;
    ASSERT_TRUE(styleSheet.open());
    styleSheet.write("QWidget { background: red; }");
    styleSheet.close();
    const QStringList options{QStringLiteral("-platform"), QStringLiteral("nosuchplatform"),
                              QStringLiteral("-reverse"), QStringLiteral("-stylesheet"),
                              styleSheet.fileName()};

    DrivenValidator driven(bus, QStringLiteral(TAMPILEUR_DRIVEN), options);
    ASSERT_TRUE(driven.waitForLine("ready")) << driven.errors().constData();
    driven.say("options");
    EXPECT_TRUE(driven.waitForLine("options platform=offscreen reverse=0 stylesheet=0"))
        << driven.lines().join('\n').toStdString();
    sendUpdateReady();
    ASSERT_TRUE(driven.waitForEnd());

    // The program itself starts with them and runs until the updater's signal.
    QFile::remove(versionFile());
    DrivenValidator installed(bus, QStringLiteral(TAMPILEUR), options);
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(versionFile()) && clock.elapsed() < kWaitMs)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(versionFile())) << installed.errors().constData();
    sendUpdateReady();
    ASSERT_TRUE(installed.waitForEnd());
    EXPECT_EQ(installed.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(installed.exitCode(), 0) << installed.errors().constData();
}

} // namespace
