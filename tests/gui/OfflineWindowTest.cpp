/*
 * Runs the offline_window program once per case in a fresh network namespace and compares its exit
 * code and its whole standard output with the expected text. A case gives the program's arguments,
 * a scenario and perhaps a fault. The expected strings must change together with the lines the
 * program prints.
 */
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct OfflineCase {
    const char* name;
    QStringList arguments;
    QByteArray output;
};

void PrintTo(const OfflineCase& offlineCase, std::ostream* out) {
    *out << offlineCase.name;
}

// Shared by the four validate cases: whichever way the answer fails, the window must show the
// same.
const QByteArray kCheckConnection =
    "outcome Veuillez vérifier votre connexion Internet\ntext colour #ffffff\n"
    "gradient 1918441 1918441\n";
const QByteArray kQuotaRefreshFailed = "quota Le quota est épuisé.\nstored 0\n";

// The main window in a network namespace with only loopback (offline_window, run through
// unshare -n): no connection at all, and a stand-in service on loopback for the faults.
class OfflineWindow : public testing::TestWithParam<OfflineCase> {};

TEST_P(OfflineWindow, ShowsWhatAShopWithoutConnectionSees) {
    if (geteuid() != 0)
        GTEST_SKIP() << "creating a network namespace (unshare -n) needs root";
    QProcess check;
    // Tries unshare on a harmless command first, since even root may be refused a namespace; the
    // case is then skipped, not failed.
    check.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")});
    if (!check.waitForFinished(60000) || check.exitCode() != 0)
        GTEST_SKIP() << "unshare -n is not available here";

    QProcess window;
    // Loopback starts out down in a new namespace, so the shell brings it up first. The word after
    // the script becomes $0, the program, and the rest become $@, for example validate reset.
    // Through exec the exit code checked below is the program's own.
    window.start(QStringLiteral("unshare"),
                 QStringList{QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("ip link set lo up && exec \"$0\" \"$@\""),
                             QStringLiteral(OFFLINE_WINDOW)} +
                     GetParam().arguments);
    ASSERT_TRUE(window.waitForFinished(120000));
    // Read before the checks so that both can show it when they fail.
    const QByteArray errors = window.readAllStandardError();
    EXPECT_EQ(window.exitCode(), 0) << errors.constData();
    EXPECT_EQ(window.readAllStandardOutput(), GetParam().output) << errors.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, OfflineWindow,
    testing::Values(
        OfflineCase{"NoAnswerAndNoConnection", {"validate"}, kCheckConnection},
        OfflineCase{"AnswerCutByAResetAndNoConnection", {"validate", "reset"}, kCheckConnection},
        OfflineCase{"HundredMegabyteAnswerAndNoConnection", {"validate", "huge"}, kCheckConnection},
        OfflineCase{"AnswerNestedTooDeepAndNoConnection", {"validate", "nested"}, kCheckConnection},
        OfflineCase{"QuotaRefreshWithoutNetwork", {"refresh"}, kQuotaRefreshFailed},
        OfflineCase{"QuotaRefreshOfAnAnswerCutByAReset", {"refresh", "reset"}, kQuotaRefreshFailed},
        OfflineCase{"ConnectionTestWithoutNetwork",
                    {"connection-test"},
                    "box Erreur|Le test a échoué, veuillez vérifier votre connexion "
                    "internet.|fermer\n"}));

} // namespace
