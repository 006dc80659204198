#include "UrlProbe.h"

#include "OperatorService.h"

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

TEST(UrlProbeTest, AnUnreadableExtraAuthorityTrustsNothingMore) {
    OperatorService service;
    EXPECT_FALSE(UrlProbe(service.certsDir() + QStringLiteral("/missing.pem"))
                     .answersWithContent(service.rootUrl()));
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
