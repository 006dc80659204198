#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct OfflineCase {
    const char* name;
    const char* scenario;
    QByteArray output;
};

void PrintTo(const OfflineCase& offlineCase, std::ostream* out) {
    *out << offlineCase.name;
}

// The main window in a network namespace with only loopback (offline_window, run through
// unshare -n): no connection at all.
class OfflineWindow : public testing::TestWithParam<OfflineCase> {};

TEST_P(OfflineWindow, ShowsWhatAShopWithoutConnectionSees) {
    if (geteuid() != 0)
        GTEST_SKIP() << "creating a network namespace (unshare -n) needs root";
    QProcess check;
    check.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")});
    if (!check.waitForFinished(60000) || check.exitCode() != 0)
        GTEST_SKIP() << "unshare -n is not available here";

    QProcess window;
    window.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral(OFFLINE_WINDOW),
                                             QString::fromLatin1(GetParam().scenario)});
    ASSERT_TRUE(window.waitForFinished(120000));
    const QByteArray errors = window.readAllStandardError();
    EXPECT_EQ(window.exitCode(), 0) << errors.constData();
    EXPECT_EQ(window.readAllStandardOutput(), GetParam().output) << errors.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, OfflineWindow,
    testing::Values(
        OfflineCase{"NoAnswerAndNoConnection", "validate",
                    "outcome Veuillez vérifier votre connexion Internet\ntext colour #ffffff\n"
                    "gradient 1918441 1918441\n"},
        OfflineCase{"QuotaRefreshWithoutNetwork", "refresh",
                    "quota Le quota est épuisé.\nstored 0\n"},
        OfflineCase{"ConnectionTestWithoutNetwork", "connection-test",
                    "box Erreur|Le test a échoué, veuillez vérifier votre connexion "
                    "internet.|fermer\n"}));

} // namespace
