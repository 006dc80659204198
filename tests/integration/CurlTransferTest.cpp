/*
 * Runs CurlTransfer against a local OperatorService and checks cancellation, the HTTP version
 * spoken and the service's own socket setting. Each test starts its own service, queues an answer
 * where the content or delay matters, performs one transfer and then reads back what the service
 * received. The transfers use a policy from trusting(), which adds the service's CA file.
 */
#include "net/CurlTransfer.h"

#include "tests/support/OperatorService.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TransferPolicy trusting(const OperatorService& service) {
    TransferPolicy policy;
    policy.extraCaFile = service.caFile();
    return policy;
}

TEST(CurlTransferCancellation, EndsATransferWaitingForItsAnswer) {
    OperatorService service;
    CannedAnswer slow;
    slow.body = R"({"quota": 3})";
    // Longer than the 50 seconds allowed below, so a transfer that ignored the cancellation would
    // fail the time check too.
    slow.delayBeforeSeconds = 60;
    service.queueAnswer(slow);
    TransferCancellation cancellation;

    std::thread canceller([&] {
        // Cancels once the request has reached the service, so that the transfer is waiting.
        while (service.receivedRequests().isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        cancellation.cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    const std::optional<HttpAnswer> answer =
        CurlTransfer(trusting(service))
            .perform(CurlTransfer::Method::Post, service.rootUrl().toUtf8() + "/v1/api/quota", {},
                     {}, &cancellation);
    // Joined before the checks: the thread uses the service and the cancellation by reference, and
    // destroying a std::thread that is still joinable ends the program.
    canceller.join();
    EXPECT_FALSE(answer.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(50))
        << "the transfer waited for the answer";
}

TEST(CurlTransferCancellation, CancelledBeforehandSendsNothing) {
    OperatorService service;
    TransferCancellation cancellation;
    // Cancelled before perform() is called, so the request must be held back and not merely cut
    // short.
    cancellation.cancel();
    EXPECT_FALSE(
        CurlTransfer(trusting(service))
            .perform(CurlTransfer::Method::Get, service.rootUrl().toUtf8(), {}, {}, &cancellation)
            .has_value());
    // An empty result could also come from a failed connection; that no request arrived shows that
    // nothing was sent.
    EXPECT_TRUE(service.receivedRequests().isEmpty());
}

// The version is the caller's choice, also when the server would prefer HTTP/2.
struct VersionCase {
    const char* name;
    HttpVersion version;
    QByteArray requestLine;
};

void PrintTo(const VersionCase& versionCase, std::ostream* out) {
    *out << versionCase.name;
}

class CurlTransferVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(CurlTransferVersion, IsSpokenAsChosen) {
    OperatorService::Options options;
    // With HTTP/2 on offer, the request line shows the version the policy chose and not merely the
    // best the server could do.
    options.offersHttp2 = true;
    OperatorService service(options);
    CannedAnswer answer;
    answer.body = "ok";
    service.queueAnswer(answer);
    TransferPolicy policy = trusting(service);
    policy.httpVersion = GetParam().version;

    const std::optional<HttpAnswer> received =
        CurlTransfer(policy).perform(CurlTransfer::Method::Get, service.rootUrl().toUtf8());
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->body, QByteArray("ok"));
    const QList<ReceivedRequest> requests = service.receivedRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().requestLine, GetParam().requestLine);
    // The protocol agreed in the TLS handshake must not be HTTP/2 either.
    EXPECT_NE(service.acceptedConnections().value(0).alpn, QByteArray("h2"));
}

INSTANTIATE_TEST_SUITE_P(
    Versions, CurlTransferVersion,
    testing::Values(VersionCase{"Http10", HttpVersion::Http1_0, "GET / HTTP/1.0"},
                    VersionCase{"Http11", HttpVersion::Http1_1, "GET / HTTP/1.1"}),
    [](const testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

// Its answers go out in several small writes, which would otherwise each wait for the client's
// delayed acknowledgement of the one before.
TEST(StandInService, SendsSmallWritesAtOnce) {
    OperatorService service;
    // The answer is ignored, as only the connection the service recorded is examined.
    CurlTransfer(trusting(service)).perform(CurlTransfer::Method::Get, service.rootUrl().toUtf8());
    const QList<AcceptedConnection> connections = service.acceptedConnections();
    ASSERT_EQ(connections.size(), 1);
    EXPECT_TRUE(connections.first().noDelay);
}

} // namespace
