#include "validation/uUtils.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct Finished {
    bool ran = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Finished run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    Finished finished;
    finished.ran = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    if (!finished.ran)
        process.kill();
    finished.exitCode = process.exitCode();
    finished.output = process.readAllStandardOutput();
    finished.errors = process.readAllStandardError();
    return finished;
}

bool machineHasDefaultRoute() {
    const Finished ipv4 = run("ip", {"-4", "route", "show", "default"});
    const Finished ipv6 = run("ip", {"-6", "route", "show", "default"});
    return !ipv4.output.trimmed().isEmpty() || !ipv6.output.trimmed().isEmpty();
}

TEST(InternetConnection, IsReportedOnAMachineWithADefaultRoute) {
    if (!machineHasDefaultRoute())
        GTEST_SKIP() << "\"ip route show default\" lists no default route on this machine, so "
                        "there is no connection to report";
    EXPECT_TRUE(TUtils::IsInternetConnected());
}

TEST(InternetConnection, IsNotReportedInANetworkNamespaceWithOnlyLoopback) {
    if (geteuid() != 0)
        GTEST_SKIP() << "creating a network namespace (unshare -n) needs root";
    const Finished namespaceCheck = run("unshare", {"-n", "true"});
    if (!namespaceCheck.ran || namespaceCheck.exitCode != 0)
        GTEST_SKIP() << "unshare -n is not available here: " << namespaceCheck.errors.constData();

    const Finished probe = run("unshare", {"-n", INTERNET_CONNECTION_PROBE});
    ASSERT_TRUE(probe.ran) << probe.errors.constData();
    EXPECT_EQ(probe.exitCode, 0) << probe.errors.constData();
    EXPECT_EQ(probe.output, QByteArray("not connected\n"));
}

} // namespace
