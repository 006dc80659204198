// The update-ready signal and the running copy's call between two programs of the desktop
// session: this test and session_messages_probe, started beside it.

#include "platform/RunningCopy.h"
#include "platform/UpdateReadySignal.h"
#include "tests/support/ApplicationInTest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

namespace {

// Milliseconds. The limit applies separately to the probe's start, to its run and to the wait for
// signals, so a failing test can take longer than this in total.
constexpr int kWaitMs = 30000;

class SessionMessagesTest : public testing::Test {
protected:
    // Runs the probe with `command` while this program goes on answering its messages; its exit
    // code, or -1 when it did not end normally.
    static int probe(const QString& command) {
        // Local to the call: when a wait below times out, the destructor kills a probe that is
        // still running.
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationDirPath() +
                          QStringLiteral("/session_messages_probe"),
                      {command});
        if (!process.waitForStarted(kWaitMs))
            return -1;
        // qWaitFor keeps this program's events going, which a blocking waitForFinished() would
        // not. The callbacks under test run in this process while the probe may still be waiting
        // for its answer.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kWaitMs))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    ApplicationInTest<QCoreApplication> application_;
};

TEST_F(SessionMessagesTest, TheUpdateReadySignalReachesEveryListener) {
    int first = 0;
    int second = 0;
    const std::unique_ptr<QObject> firstListener = listenForUpdateReady([&] { ++first; });
    const std::unique_ptr<QObject> secondListener = listenForUpdateReady([&] { ++second; });
    // Exit code 0 only tells that the probe sent the signal. The listeners may hear it later,
    // hence the wait that follows.
    ASSERT_EQ(probe(QStringLiteral("broadcast")), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first == 1 && second == 1; }, kWaitMs))
        << first << " and " << second << " signals";
}

TEST_F(SessionMessagesTest, AListenerGoneHearsNothing) {
    int heard = 0;
    int stillListening = 0;
    // This listener is the control: once it has counted 1, the broadcast is known to have arrived,
    // so a zero in `heard` means something.
    const std::unique_ptr<QObject> listener = listenForUpdateReady([&] { ++stillListening; });
    listenForUpdateReady([&] { ++heard; }).reset();
    ASSERT_EQ(probe(QStringLiteral("broadcast")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stillListening == 1; }, kWaitMs));
    // Leaves time for a late or second delivery after the control has heard the signal.
    QTest::qWait(200);
    EXPECT_EQ(heard, 0);
}

TEST_F(SessionMessagesTest, ASecondStartBringsTheRunningCopyForward) {
    int broughtForward = 0;
    const std::unique_ptr<QObject> runningCopy = answerAsRunningCopy([&] { ++broughtForward; });
    EXPECT_EQ(probe(QStringLiteral("ask")), 0);
    EXPECT_EQ(broughtForward, 1);
}

TEST_F(SessionMessagesTest, WithoutARunningCopyNobodyAnswers) {
    // Registers and drops a running copy first, so the test also covers one that has gone away,
    // not just one that never existed.
    answerAsRunningCopy([] {}).reset();
    EXPECT_EQ(probe(QStringLiteral("ask")), 1);
}

} // namespace
