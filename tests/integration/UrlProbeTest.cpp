#include "net/UrlProbe.h"

#include "tests/support/OperatorService.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

struct ProbeCase {
    const char* name;
    int status;
    QByteArray body;
    QList<HeaderField> headers;
    bool answersWithContent;
};

void PrintTo(const ProbeCase& probeCase, std::ostream* out) {
    *out << probeCase.name;
}

class UrlProbeAnswerTest : public testing::TestWithParam<ProbeCase> {};

TEST_P(UrlProbeAnswerTest, NeedsASuccessWithABody) {
    OperatorService service;
    CannedAnswer answer;
    answer.status = GetParam().status;
    answer.body = GetParam().body;
    answer.contentType = "text/plain; charset=utf-8";
    answer.headers = GetParam().headers;
    service.queueAnswer(answer);

    EXPECT_EQ(UrlProbe(service.caFile()).answersWithContent(service.rootUrl()),
              GetParam().answersWithContent);
    // One request only: a redirection is never followed.
    const QList<ReceivedRequest> requests = service.receivedRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().requestLine, QByteArray("GET / HTTP/1.1"));
    EXPECT_EQ(requests.first().header("Authorization"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UrlProbeAnswerTest,
    testing::Values(ProbeCase{"OkWithText", 200, "Service en ligne", {}, true},
                    ProbeCase{"OkEmpty", 200, "", {}, false},
                    ProbeCase{"OkOnlyAByteOrderMark", 200, "\xef\xbb\xbf", {}, false},
                    ProbeCase{"NoContent", 204, "", {}, false},
                    ProbeCase{
                        "MovedPermanently", 301, "Moved", {{"Location", "/elsewhere"}}, false},
                    ProbeCase{"NotFound", 404, "Not found", {}, false},
                    ProbeCase{"Unavailable", 503, "Unavailable", {}, false}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

TEST(UrlProbeTest, AcceptsPlainHttp) {
    OperatorService::Options options;
    options.plainHttp = true;
    OperatorService service(options);
    CannedAnswer answer;
    answer.body = "ok";
    service.queueAnswer(answer);

    EXPECT_TRUE(UrlProbe().answersWithContent(service.rootUrl()));
}

TEST(UrlProbeTest, VerifiesTheServerCertificate) {
    OperatorService service;
    EXPECT_FALSE(UrlProbe().answersWithContent(service.rootUrl()));
    EXPECT_TRUE(service.receivedRequests().isEmpty());
}

// Ignoring the file would still connect, and over plain HTTP even succeed.
TEST(UrlProbeTest, AnUnreadableExtraAuthorityFailsEveryCallBeforeItConnects) {
    OperatorService service;
    OperatorService::Options plainOptions;
    plainOptions.plainHttp = true;
    OperatorService plain(plainOptions);
    CannedAnswer answer;
    answer.body = "ok";
    plain.queueAnswer(answer);
    const UrlProbe probe(service.certsDir() + QStringLiteral("/missing.pem"));

    EXPECT_FALSE(probe.answersWithContent(service.rootUrl()));
    EXPECT_FALSE(probe.answersWithContent(plain.rootUrl()));
    EXPECT_TRUE(service.acceptedConnections().isEmpty());
    EXPECT_TRUE(plain.acceptedConnections().isEmpty());
}

TEST(UrlProbeTest, SpeaksHttp11ToAServerThatOffersHttp2) {
    OperatorService::Options options;
    options.offersHttp2 = true;
    OperatorService service(options);
    CannedAnswer answer;
    answer.body = "ok";
    service.queueAnswer(answer);

    EXPECT_TRUE(UrlProbe(service.caFile()).answersWithContent(service.rootUrl()));
    const QList<AcceptedConnection> connections = service.acceptedConnections();
    ASSERT_EQ(connections.size(), 1);
    EXPECT_EQ(connections.first().alpn, QByteArray("http/1.1"));
}

// Its time-outs bound the whole call: a server that keeps sending a byte now and then does not
// hold it for longer.
TEST(UrlProbeTest, ATricklingServerIsNoAnswer) {
    OperatorService service;
    CannedAnswer trickle;
    trickle.body = QByteArray(60, 'x');
    trickle.byteIntervalSeconds = 0.5;
    service.queueAnswer(trickle);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(UrlProbe(service.caFile()).answersWithContent(service.rootUrl()));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(28));
}

TEST(UrlProbeTest, AnUnresolvableNameIsNoAnswer) {
    EXPECT_FALSE(UrlProbe().answersWithContent(QStringLiteral("https://tampileur-probe.invalid/")));
}

TEST(UrlProbeTest, ALargePageCounts) {
    OperatorService service;
    CannedAnswer answer;
    answer.body = QByteArray(4 * 1024 * 1024, 'x');
    service.queueAnswer(answer);

    EXPECT_TRUE(UrlProbe(service.caFile()).answersWithContent(service.rootUrl()));
}

} // namespace
