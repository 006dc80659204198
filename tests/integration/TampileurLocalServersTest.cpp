#include "tests/integration/TampileurFixture.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/LocalProxy.h"
#include "tests/support/OperatorService.h"
#include "tests/support/SilentListener.h"

#include <chrono>
#include <gtest/gtest.h>

// The web-service client against servers that the test starts on Linux beside the stand-in
// service: Debian's tinyproxy, a child process, and a socket of the test's own that never
// speaks.
namespace {

using namespace std::chrono_literals;

// The requests go through the proxy the session names in https_proxy, except to the hosts of
// no_proxy; the other proxy variables (upper-case, all_proxy) lead nowhere and play no part.
TEST_F(TampileurTest, TheSessionProxyCarriesTheRequestsExceptToTheHostsOfNoProxy) {
    OperatorService service(partnerAccount());
    LocalProxy proxy;
    const QByteArray nowhere = "http://127.0.0.1:9";
    const EnvironmentScope session({{"https_proxy", proxy.url()},
                                    {"no_proxy", {}},
                                    {"HTTPS_PROXY", nowhere},
                                    {"all_proxy", nowhere},
                                    {"ALL_PROXY", nowhere}});
    const auto client = clientFor(endpointOf(service));

    EXPECT_EQ(client->GetQuotas(), 25);
    const QList<QByteArray> throughProxy{"localhost:" + QByteArray::number(service.port())};
    EXPECT_EQ(proxy.tunnels(), throughProxy);

    const EnvironmentScope direct({{"no_proxy", "updates.example,localhost"}});
    EXPECT_EQ(client->GetQuotas(), 25);
    EXPECT_EQ(proxy.tunnels(), throughProxy);
    EXPECT_EQ(service.receivedRequests().size(), 2);
}

// A server that takes the connection and never says a word, not even in the TLS handshake:
// the connection time-out ends the call.
TEST_F(TampileurTest, AServerThatAcceptsAndNeverSpeaksEndsAtTheConnectionTimeOut) {
    SilentListener silent;
    ServiceEndpoint endpoint;
    endpoint.rootUrl = QStringLiteral("https://localhost:") + QString::number(silent.port());
    endpoint.connectTimeout = 2s;
    endpoint.readTimeout = 2s;
    const auto client = clientFor(endpoint);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(client->Validate(kTicket), QString());
    EXPECT_EQ(client->GetQuotas(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
}

} // namespace
