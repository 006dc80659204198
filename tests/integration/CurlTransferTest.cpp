#include "CurlTransfer.h"

#include "OperatorService.h"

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
    canceller.join();
    EXPECT_FALSE(answer.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(50))
        << "the transfer waited for the answer";
}

TEST(CurlTransferCancellation, CancelledBeforehandSendsNothing) {
    OperatorService service;
    TransferCancellation cancellation;
    cancellation.cancel();
    EXPECT_FALSE(
        CurlTransfer(trusting(service))
            .perform(CurlTransfer::Method::Get, service.rootUrl().toUtf8(), {}, {}, &cancellation)
            .has_value());
    EXPECT_TRUE(service.receivedRequests().isEmpty());
}

} // namespace
