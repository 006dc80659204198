#include "tests/integration/TampileurFixture.h"
#include "tests/support/OperatorService.h"
#include "tests/support/TestStore.h"
#include "validation/service/ServiceAnswer.h"
#include "validation/store/StoreErrors.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>
#else
#include <sys/resource.h>
#endif
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST_F(TampileurTest, ValidationRequestReachesTheServiceAsSpecified) {
    OperatorService service(partnerAccount());
    const QString answer = clientFor(endpointOf(service))->Validate(kTicket);

    EXPECT_EQ(answer, QStringLiteral("{\"quota\":24,\"status\":\"ok\"}"));
    const QList<ReceivedRequest> requests = service.receivedRequests();
    ASSERT_EQ(requests.size(), 1);
    const ReceivedRequest& request = requests.first();
    // Header names are compared in lower case and sorted, because neither their case nor their
    // order matters in HTTP. Comparing the whole list also catches a header that the HTTP library
    // adds by itself, such as a User-Agent.
    QList<QByteArray> headerNames;
    for (const auto& header : request.headers)
        headerNames.append(header.first.toLower());
    std::sort(headerNames.begin(), headerNames.end());
    EXPECT_EQ(headerNames, (QList<QByteArray>{"accept", "accept-charset", "authorization",
                                              "content-length", "content-type", "host"}));
    EXPECT_EQ(request.requestLine,
              QByteArray("POST /v1/api/tickets/validate?ticket_id=012345678901234567&dealer_id=7"
                         "&parking_id=12&client_id=3&type=1&imei=356938035643809 HTTP/1.1"));
    EXPECT_EQ(request.header("Host"), "localhost:" + QByteArray::number(service.port()));
    EXPECT_EQ(request.header("Authorization"),
              QByteArray("Basic cGFydG5lcjpzZXJ2aWNlLXNlY3JldA=="));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The parameters all travel in the query, so the POST has an empty body and must say so with a
    // length of 0.
    EXPECT_EQ(request.header("Content-Length"), QByteArray("0"));
    EXPECT_EQ(request.header("Accept"),
              QByteArray("application/json, text/plain; q=0.9, text/html;q=0.8,"));
    EXPECT_EQ(request.header("Accept-Charset"), QByteArray("utf-8, *;q=0.8"));
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(TampileurTest, QuotaRequestCarriesTheImeiOnly) {
    OperatorService service(partnerAccount());
    EXPECT_EQ(clientFor(endpointOf(service))->GetQuotas(), 25);

    const QList<ReceivedRequest> requests = service.receivedRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().requestLine,
              QByteArray("POST /v1/api/quota?imei=356938035643809 HTTP/1.1"));
}

TEST_F(TampileurTest, ValuesAreFormEncodedAndAnEmptyImeiIsSentEmpty) {
    StoreContent content = TestStore::exampleContent();
    // An empty text is a value and goes out as "imei=". A null QVariant in the same field is an
    // error instead, as AStoreErrorReachesTheCallerAndNothingIsSent shows.
    content.config->imei = QString();
    // Comes before clientFor, because useStore destroys the store it replaces and a client is made
    // over the current one.
    useStore(content);
    OperatorService service(partnerAccount());
    clientFor(endpointOf(service))->Validate(QStringLiteral("a b&+*~é"));

    const QList<ReceivedRequest> requests = service.receivedRequests();
    ASSERT_EQ(requests.size(), 1);
    // Form encoding, not plain percent-encoding: the space becomes +, so a real + has to become
    // %2B; * stays, ~ becomes %7E, and é becomes its two UTF-8 bytes, %C3%A9.
    EXPECT_EQ(requests.first().requestLine,
              QByteArray("POST /v1/api/tickets/validate?ticket_id=a+b%26%2B*%7E%C3%A9&dealer_id=7"
                         "&parking_id=12&client_id=3&type=1&imei= HTTP/1.1"));
}

TEST_F(TampileurTest, ATicketIsValidatedOnceAndTheQuotaFollows) {
    OperatorService service(partnerAccount());
    const auto client = clientFor(endpointOf(service));

    // The first validation takes one from the quota, 25 to 24. The second is refused and takes
    // nothing, so the quota asked for afterwards is still 24.
    EXPECT_EQ(client->Validate(kTicket), QStringLiteral("{\"quota\":24,\"status\":\"ok\"}"));
    EXPECT_EQ(client->Validate(kTicket), QStringLiteral("{\"status\":\"error\"}"));
    EXPECT_EQ(client->GetQuotas(), 24);
}

TEST_F(TampileurTest, NonAsciiCredentialsGoOutAsBase64OfUtf8) {
    OperatorService::Options account;
    account.user = QStringLiteral("zoé");
    account.password = QStringLiteral("mot de passe €");
    OperatorService service(account);

    EXPECT_EQ(clientFor(endpointOf(service), account)->GetQuotas(), 25);
    const QList<ReceivedRequest> requests = service.receivedRequests();
    ASSERT_EQ(requests.size(), 1);
    // The user, a colon and the password are joined, then encoded from UTF-8: the closing 4oKs is
    // the euro sign's three bytes, E2 82 AC. Latin-1 has no euro sign and could not carry this
    // password.
    EXPECT_EQ(requests.first().header("Authorization"),
              QByteArray("Basic em/DqTptb3QgZGUgcGFzc2Ug4oKs"));
}

TEST_F(TampileurTest, RequestHoldsTheLastCallsRequest) {
    OperatorService service(partnerAccount());
    const auto client = clientFor(endpointOf(service));
    // Null until a first call has been made, so a caller has to check before reading it.
    EXPECT_EQ(client->Request(), nullptr);

    client->GetQuotas();
    const std::shared_ptr<const ServiceRequest> first = client->Request();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->url.endsWith("/v1/api/quota?imei=356938035643809"));

    client->Validate(kTicket);
    EXPECT_TRUE(client->Request()->url.contains("/v1/api/tickets/validate?"));
    // A later call puts a new object in place and leaves the earlier one unchanged, so whoever
    // holds the first pointer can go on reading it.
    EXPECT_TRUE(first->url.endsWith("/v1/api/quota?imei=356938035643809"));
}

// Calls from two threads at once, as the workflow's task and the main thread may make them.
TEST_F(TampileurTest, CallsFromTwoThreadsEachGetTheirAnswer) {
    OperatorService service(partnerAccount());
    const auto client = clientFor(endpointOf(service));
    constexpr int kCallsEach = 5;
    // Each counter is written by one thread only, and quotasAnswered is read after the join, so
    // neither needs a lock.
    int quotasAnswered = 0;
    int validationsAnswered = 0;

    std::thread quotas([&] {
        for (int call = 0; call < kCallsEach; ++call)
            quotasAnswered += client->GetQuotas() > 0 ? 1 : 0;
    });
    // Each validation uses its own ticket, the call's number being appended. The five of them
    // bring the quota down from 25 to 20 at the lowest, so a quota answer above 0 is right
    // whichever thread runs first.
    for (int call = 0; call < kCallsEach; ++call)
        validationsAnswered += client->Validate(kTicket + QString::number(call)).isEmpty() ? 0 : 1;
    quotas.join();

    EXPECT_EQ(quotasAnswered, kCallsEach);
    EXPECT_EQ(validationsAnswered, kCallsEach);
    EXPECT_EQ(service.receivedRequests().size(), 2 * kCallsEach);
}

TEST_F(TampileurTest, AStoreErrorReachesTheCallerAndNothingIsSent) {
    OperatorService service(partnerAccount());
    StoreContent content = TestStore::exampleContent();
    // A null value cannot be converted to the text the request needs. Both operations send the
    // imei, so both throw, and they do so before the service is contacted.
    content.config->imei = QVariant();
    useStore(content);
    const auto client = clientFor(endpointOf(service));
    EXPECT_THROW(client->GetQuotas(), ConversionError);
    EXPECT_THROW(client->Validate(kTicket), ConversionError);

    content = TestStore::exampleContent();
    content.config->ruleType = QVariant();
    useStore(content);
    // A new client is needed here, since useStore has destroyed the store given to the earlier
    // one. Only Validate is tried, because the quota request carries nothing but the imei.
    EXPECT_THROW(clientFor(endpointOf(service))->Validate(kTicket), ConversionError);

    EXPECT_TRUE(service.receivedRequests().isEmpty());
}

// What the service answered, and what each operation makes of it.
struct AnswerCase {
    const char* name;
    int status;
    QByteArray body;
    QByteArray contentType;
    // What Validate returns: the JSON written again in compact form with its keys sorted, or an
    // empty text when the body gives no JSON. QString() and "" compare equal, so the tests do not
    // tell a null text from an empty one.
    QString validateResult;
    int quotaResult;
};

// GoogleTest finds this through the type's namespace and uses it to show the parameter; otherwise
// it would dump the structure's bytes. It has to stay in the same namespace as AnswerCase.
void PrintTo(const AnswerCase& answerCase, std::ostream* out) {
    *out << answerCase.name;
}

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test.
class TampileurAnswerTest : public TampileurTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(TampileurAnswerTest, ReadsJsonBodiesWhateverTheStatus) {
    OperatorService service(partnerAccount());
    const auto client = clientFor(endpointOf(service));
    CannedAnswer answer;
    answer.status = GetParam().status;
    answer.body = GetParam().body;
    answer.contentType = GetParam().contentType;
    // Queued twice because each of the two calls below uses up one answer.
    service.queueAnswer(answer);
    service.queueAnswer(answer);

    EXPECT_EQ(client->Validate(kTicket), GetParam().validateResult);
    EXPECT_EQ(client->GetQuotas(), GetParam().quotaResult);
}

// The HTTP status does not decide the result: a 500 with a quota of 3 still gives 3. A null quota
// counts as 0 and is no error. A quota above 32 bits keeps its low 32 bits: 4294967301 is
// 4294967296 + 5, hence 5, while Validate passes on the full number. The Latin-1 body is decoded
// by the charset of its content type, where E9 is é and E0 is à.
INSTANTIATE_TEST_SUITE_P(
    Answers, TampileurAnswerTest,
    testing::Values(
        AnswerCase{"Conflict", 409, "{\"status\": \"error\"}", "application/json",
                   QStringLiteral("{\"status\":\"error\"}"), 0},
        AnswerCase{"ServerError", 500, "{\"status\": \"error\", \"quota\": 3}", "application/json",
                   QStringLiteral("{\"quota\":3,\"status\":\"error\"}"), 3},
        AnswerCase{
            "HtmlErrorPage", 502, "<html><body>Bad Gateway</body></html>", "text/html", {}, 0},
        AnswerCase{"EmptyBody", 200, "", "application/json", {}, 0},
        AnswerCase{"NotJson", 200, "quota=5", "text/plain", {}, 0},
        AnswerCase{"NullQuota", 200, "{\"quota\":null}", "application/json",
                   QStringLiteral("{\"quota\":null}"), 0},
        AnswerCase{"ZeroQuota", 200, "{\"quota\":0}", "application/json",
                   QStringLiteral("{\"quota\":0}"), 0},
        AnswerCase{"QuotaAbove32Bits", 200, "{\"quota\":4294967301}", "application/json",
                   QStringLiteral("{\"quota\":4294967301}"), 5},
        AnswerCase{"OverTheSizeLimit",
                   200,
                   "\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"",
                   "application/json",
                   {},
                   0},
        AnswerCase{"Latin1", 200, "{\"message\":\"d\xe9j\xe0\",\"quota\":2}",
                   "application/json; charset=ISO-8859-1",
                   QStringLiteral("{\"message\":\"déjà\",\"quota\":2}"), 2}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST_F(TampileurTest, AQuotaThatIsNotAnIntegerIsAnErrorForGetQuotasOnly) {
    OperatorService service(partnerAccount());
    const auto client = clientFor(endpointOf(service));
    CannedAnswer answer;
    answer.body = "{\"quota\":\"12\"}";
    service.queueAnswer(answer);
    service.queueAnswer(answer);

    // Digits inside quotes are a JSON string and are not converted. Unlike a missing answer, which
    // gives 0, this reaches the caller as an exception; Validate does not look at the quota's type
    // and returns the body.
    EXPECT_THROW(client->GetQuotas(), InvalidQuotaError);
    EXPECT_EQ(client->Validate(kTicket), QStringLiteral("{\"quota\":\"12\"}"));
}

TEST_F(TampileurTest, NothingListeningGivesNoAnswer) {
    ServiceEndpoint endpoint;
    {
        // The service lives only in this block. Its destruction frees the port, while the endpoint
        // keeps the address, so the calls below go to a port where nothing listens any more.
        OperatorService stopped;
        endpoint = endpointOf(stopped);
    }
    const auto client = clientFor(endpoint);
    EXPECT_EQ(client->Validate(kTicket), QString());
    EXPECT_EQ(client->GetQuotas(), 0);
}

// Services whose certificate the client must refuse; none of them gets a request.
struct UntrustedCase {
    const char* name;
    const char* certificate;
    // When false, the client is not told of the authority file, so the certificate has no known
    // issuer. OtherHostName leaves it true: the chain is then accepted and only the name can be
    // the cause of the refusal.
    bool trustsTheAuthority;
};

void PrintTo(const UntrustedCase& untrustedCase, std::ostream* out) {
    *out << untrustedCase.name;
}

class TampileurUntrustedTest : public TampileurTest,
                               public testing::WithParamInterface<UntrustedCase> {};

TEST_P(TampileurUntrustedTest, RefusesTheService) {
    OperatorService::Options options = partnerAccount();
    options.certificate = QString::fromLatin1(GetParam().certificate);
    OperatorService service(options);
    ServiceEndpoint endpoint = endpointOf(service);
    if (!GetParam().trustsTheAuthority)
        endpoint.extraCaFile.clear();
    const auto client = clientFor(endpoint);

    EXPECT_EQ(client->Validate(kTicket), QString());
    EXPECT_EQ(client->GetQuotas(), 0);
    // The refusal happens during the TLS handshake, before the request and its Authorization
    // header are sent.
    EXPECT_TRUE(service.receivedRequests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Certificates, TampileurUntrustedTest,
                         testing::Values(UntrustedCase{"SelfSigned", "selfsigned", false},
                                         UntrustedCase{"UnknownAuthority", "server", false},
                                         UntrustedCase{"OtherHostName", "otherhost", true}),
                         [](const testing::TestParamInfo<UntrustedCase>& info) {
                             return info.param.name;
                         });

TEST_F(TampileurTest, AServiceThatStopsMidAnswerEndsAtTheReadTimeOut) {
    OperatorService service(partnerAccount());
    CannedAnswer stalling;
    stalling.body = "{\"status\":\"ok\",\"quota\":5}";
    // Far longer than the read time-out of 1 s, so the call can only end by that time-out. What
    // had arrived of the answer is dropped, not returned.
    stalling.delayMiddleSeconds = 600;
    service.queueAnswer(stalling);
    ServiceEndpoint endpoint = endpointOf(service);
    endpoint.readTimeout = 1s;

    EXPECT_EQ(clientFor(endpoint)->Validate(kTicket), QString());
}

// The read time-out alone would let a service that sends a byte now and then hold the call
// for as long as it likes.
TEST_F(TampileurTest, ACallEndsAfterItsTimeOutsEvenWhileBytesKeepComing) {
    OperatorService service(partnerAccount());
    CannedAnswer trickle;
    trickle.body = "{\"status\":\"ok\",\"quota\":5,\"padding\":\"" + QByteArray(20, 'x') + "\"}";
    // Half a second between bytes never reaches the read time-out of 1 s. The body has 58 bytes
    // and would take about 29 s to arrive whole; an empty result shows that the call was ended by
    // a limit on its total time.
    trickle.byteIntervalSeconds = 0.5;
    service.queueAnswer(trickle);
    ServiceEndpoint endpoint = endpointOf(service);
    endpoint.connectTimeout = 1s;
    endpoint.readTimeout = 1s;

    EXPECT_EQ(clientFor(endpoint)->Validate(kTicket), QString());
}

TEST_F(TampileurTest, SpeaksHttp11ToAServiceThatOffersHttp2) {
    OperatorService::Options options = partnerAccount();
    options.offersHttp2 = true;
    OperatorService service(options);

    EXPECT_EQ(clientFor(endpointOf(service))->GetQuotas(), 25);
    const QList<AcceptedConnection> connections = service.acceptedConnections();
    ASSERT_EQ(connections.size(), 1);
    // The protocol agreed in the TLS handshake, as the service saw it: HTTP/2 was on offer and was
    // not chosen.
    EXPECT_EQ(connections.first().alpn, QByteArray("http/1.1"));
}

// The trusted authorities are built once per extra authority file and kept apart: a client
// never trusts another file's authority, nor resumes a session verified under it.
TEST_F(TampileurTest, EachClientTrustsItsOwnAuthorityOnly) {
    OperatorService first(partnerAccount());
    OperatorService second(partnerAccount());
    const auto trustsFirst = clientFor(endpointOf(first));
    ServiceEndpoint secondWithFirstAuthority = endpointOf(second);
    secondWithFirstAuthority.extraCaFile = first.caFile();

    // The second pass repeats the calls once the authorities of both files have been built and
    // sessions with both services exist, which is when a mix-up between them would show.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(trustsFirst->GetQuotas(), 25);
        EXPECT_EQ(clientFor(endpointOf(second))->GetQuotas(), 25);
        EXPECT_EQ(clientFor(secondWithFirstAuthority)->GetQuotas(), 0);
    }
    // One request per pass, from the client that trusts the second service's own authority. The
    // client holding the first one's authority was refused before it could send anything.
    EXPECT_EQ(second.receivedRequests().size(), 2);
}

TEST_F(TampileurTest, AnUnreadableExtraAuthorityFailsEveryCall) {
    OperatorService service(partnerAccount());
    ServiceEndpoint endpoint = endpointOf(service);
    endpoint.extraCaFile = service.certsDir() + QStringLiteral("/missing.pem");
    const auto client = clientFor(endpoint);

    EXPECT_EQ(client->Validate(kTicket), QString());
    EXPECT_EQ(client->GetQuotas(), 0);
    // The call fails before it connects, so a bad authority file is not passed over in favour of
    // the system's authorities alone.
    EXPECT_TRUE(service.acceptedConnections().isEmpty());
}

TEST_F(TampileurTest, ARedirectionToPlainHttpIsNotFollowed) {
    OperatorService service(partnerAccount());
    OperatorService::Options plainOptions = partnerAccount();
    plainOptions.plainHttp = true;
    OperatorService plain(plainOptions);
    CannedAnswer redirection;
    // 307 asks for the same method at the new address, so a client that followed it would send its
    // POST there in clear text. The redirection holds no quota, hence the 0.
    redirection.status = 307;
    redirection.headers = {{"Location", plain.rootUrl().toUtf8() + "/v1/api/quota"}};
    service.queueAnswer(redirection);

    EXPECT_EQ(clientFor(endpointOf(service))->GetQuotas(), 0);
    EXPECT_TRUE(plain.receivedRequests().isEmpty());
}

TEST_F(TampileurTest, CredentialsDoNotFollowARedirectionToAnotherHost) {
    OperatorService service(partnerAccount());
    OperatorService::Options otherOptions = partnerAccount();
    // Both services share one certificate folder, so the client trusts the second as it does the
    // first. Otherwise the TLS refusal would end the call before the headers could be looked at.
    otherOptions.certsDir = service.certsDir();
    OperatorService other(otherOptions);
    CannedAnswer redirection;
    redirection.status = 307;
    // Same machine, another host name: the certificate is valid for both.
    redirection.headers = {
        {"Location", "https://127.0.0.1:" + QByteArray::number(other.port()) + "/v1/api/quota"}};
    service.queueAnswer(redirection);
    CannedAnswer quota;
    // Differs from the usual 25, so a result of 9 proves that the redirection was followed to the
    // other service.
    quota.body = "{\"quota\":9}";
    other.queueAnswer(quota);

    EXPECT_EQ(clientFor(endpointOf(service))->GetQuotas(), 9);
    const QList<ReceivedRequest> redirected = other.receivedRequests();
    ASSERT_EQ(redirected.size(), 1);
    // nullopt means that the header is absent, not that it is present and empty.
    EXPECT_EQ(redirected.first().header("Authorization"), std::nullopt);
}

TEST_F(TampileurTest, CookiesLastForOneCall) {
    OperatorService service(partnerAccount());
    CannedAnswer redirection;
    redirection.status = 307;
    redirection.headers = {{"Set-Cookie", "session=abc; Path=/"}, {"Location", "/v1/api/quota"}};
    service.queueAnswer(redirection);
    const auto client = clientFor(endpointOf(service));

    EXPECT_EQ(client->GetQuotas(), 25);
    EXPECT_EQ(client->GetQuotas(), 25);
    const QList<ReceivedRequest> requests = service.receivedRequests();
    // Two calls make three requests: the first call's original, its redirected one, then the
    // second call's. The cookie is sent on within the first call and is gone in the second; the
    // credentials stay, as the redirection keeps to the same host.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests.at(1).header("Cookie"), QByteArray("session=abc"));
    EXPECT_EQ(requests.at(1).header("Authorization"), requests.at(0).header("Authorization"));
    EXPECT_EQ(requests.at(2).header("Cookie"), std::nullopt);
}

TEST_F(TampileurTest, CancelledCallsEndAtOnceWithoutAnswerAndLaterOnesAreNotSent) {
    OperatorService service(partnerAccount());
    CannedAnswer slow;
    slow.body = R"({"status":"ok","quota":3})";
    slow.delayBeforeSeconds = 10;
    service.queueAnswer(slow);
    const auto client = clientFor(endpointOf(service));

    // Starts with a text so that the check for an empty answer proves that Validate returned and
    // gave one.
    QString answer = QStringLiteral("none yet");
    std::thread call([&] { answer = client->Validate(kTicket); });
    // Cancelling has to wait until the service holds the request; done earlier, it could come
    // before the call is sent, and the test would not show a call being interrupted.
    while (service.receivedRequests().isEmpty())
        std::this_thread::sleep_for(50ms);
    const auto cancelled = std::chrono::steady_clock::now();
    client->cancelCalls();
    call.join();

    // Well before the answer was due.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 5s);
    EXPECT_TRUE(answer.isEmpty());
    // cancelCalls is not undone when the interrupted call ends: this client sends nothing more,
    // and the service still counts one request.
    EXPECT_EQ(client->GetQuotas(), 0);
    EXPECT_EQ(service.receivedRequests().size(), 1);
}

// Faults of the network and of the service's answers, played for real by the stand-in
// service. Each call ends within its time-outs with the result of a call without an answer,
// holds no more of the answer than the size limit, and the next call goes out as usual.
struct FaultCase {
    const char* name;
    CannedAnswer answer;
};

void PrintTo(const FaultCase& faultCase, std::ostream* out) {
    *out << faultCase.name;
}

CannedAnswer resetMidAnswer() {
    CannedAnswer answer;
    answer.body = R"({"status":"ok","quota":5,"message":"validé"})";
    answer.resetAfter = 12;
    return answer;
}

// The body opens an array that is never closed, and the stream length of 104,857,600 bytes is far
// above the size limit, so the client has to stop reading by itself.
CannedAnswer hundredMegabytes() {
    CannedAnswer answer;
    answer.body = "[1,";
    answer.streamLength = 100 * 1024 * 1024;
    return answer;
}

// Tests depth and not bulk: 100,000 levels take about 200,000 bytes as arrays and 600,000 as
// objects. A parser that calls itself for each level could exhaust the stack. The quota of 5
// stands before the nesting, so a partly read answer would show as 5 instead of 0.
CannedAnswer nested(const QByteArray& open, const QByteArray& inner, const QByteArray& close) {
    constexpr int kLevels = 100000;
    CannedAnswer answer;
    answer.body = R"({"status":"ok","quota":5,"detail":)" + open.repeated(kLevels) + inner +
                  close.repeated(kLevels) + "}";
    return answer;
}

CannedAnswer neverAnswers() {
    CannedAnswer answer;
    answer.body = R"({"status":"ok","quota":5})";
    answer.delayBeforeSeconds = 600;
    return answer;
}

// The highest memory use of the whole process so far, which never goes down; callers compare two
// readings. Windows counts in bytes, hence the division, while Linux already gives kilobytes.
long peakResidentKilobytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

class TampileurFaultTest : public TampileurTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(TampileurFaultTest, GivesTheResultOfACallWithoutAnswer) {
    OperatorService service(partnerAccount());
    ServiceEndpoint endpoint = endpointOf(service);
    endpoint.connectTimeout = 2s;
    endpoint.readTimeout = 2s;
    const auto client = clientFor(endpoint);
    service.queueAnswer(GetParam().answer);
    service.queueAnswer(GetParam().answer);

    // Read after the answers are built and queued, so that preparing them does not count as memory
    // held by the calls. The growth allowed is 48 MiB, less than half of the hundred-megabyte
    // answer.
    const long peakBefore = peakResidentKilobytes();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(client->Validate(kTicket), QString());
    EXPECT_EQ(client->GetQuotas(), 0);
    // Both time-outs of both calls, with room to spare on a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
    // Nothing near the size of the largest answer was held.
    EXPECT_LT(peakResidentKilobytes() - peakBefore, 48 * 1024);

    // Both queued faults are used up, so the service answers by itself again. The total of three
    // requests shows that neither failed call was sent a second time.
    EXPECT_EQ(client->GetQuotas(), 25);
    EXPECT_EQ(service.receivedRequests().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TampileurFaultTest,
    testing::Values(FaultCase{"ConnectionResetMidAnswer", resetMidAnswer()},
                    FaultCase{"HundredMegabyteAnswer", hundredMegabytes()},
                    FaultCase{"ArraysNestedHundredThousandDeep", nested("[", "1", "]")},
                    FaultCase{"ObjectsNestedHundredThousandDeep", nested(R"({"a":)", "1", "}")},
                    FaultCase{"AcceptedAndNeverAnswered", neverAnswers()}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// The service's certificate runs out while the validator keeps running: from then on the
// client refuses the service, sends it nothing, and takes it back once it has a valid
// certificate again.
TEST_F(TampileurTest, AnExpiredCertificateIsRefusedUntilARenewedOneIsPresented) {
    constexpr double kDay = 24 * 3600;
    OperatorService service(partnerAccount());
    const auto client = clientFor(endpointOf(service));
    ASSERT_EQ(client->GetQuotas(), 25);

    // Times in seconds from now: first a certificate that ended a day ago, then one that starts
    // only tomorrow. The first pair names its type so that the braces of the second can take it.
    for (const auto& [validFrom, validUntil] : {std::pair{-2 * kDay, -kDay}, {kDay, 2 * kDay}}) {
        service.changeCertificate(validFrom, validUntil);
        EXPECT_EQ(client->Validate(kTicket), QString()) << validFrom;
        EXPECT_EQ(client->GetQuotas(), 0) << validFrom;
    }
    EXPECT_EQ(service.receivedRequests().size(), 1);

    // The same client is used again: a refusal leaves nothing behind in it that would block later
    // calls.
    service.changeCertificate(-60, kDay);
    EXPECT_EQ(client->GetQuotas(), 25);
    EXPECT_EQ(service.receivedRequests().size(), 2);
}

// The certificate runs out while the validator keeps running. Calls resume the TLS session of
// the first one, in which the service showed its certificate once; from its expiry on, no
// session made under it is resumed, the service is refused and gets nothing, until it presents
// a valid certificate again.
TEST_F(TampileurTest, ACertificateThatExpiresWhileInUseIsRefusedFromThen) {
    constexpr double kValidSeconds = 10;
    OperatorService service(partnerAccount());
    const auto client = clientFor(endpointOf(service));
    service.changeCertificate(-60, kValidSeconds);
    // Taken after the change, so the certificate's ten seconds began no later than this. Waiting
    // until twelve seconds past it therefore lands after the expiry, however long the calls in
    // between took.
    const auto changed = std::chrono::steady_clock::now();
    ASSERT_EQ(client->GetQuotas(), 25);
    ASSERT_EQ(client->GetQuotas(), 25);
    ASSERT_EQ(service.acceptedConnections().size(), 2);
    // Shows that a session really was resumed while the certificate was valid; without that, the
    // rest would only test new handshakes.
    EXPECT_TRUE(service.acceptedConnections().last().resumed);

    std::this_thread::sleep_until(changed + std::chrono::duration<double>(kValidSeconds + 2));
    EXPECT_EQ(client->Validate(kTicket), QString());
    EXPECT_EQ(client->GetQuotas(), 0);
    EXPECT_EQ(service.receivedRequests().size(), 2);
    // Skips the two good connections from before the expiry. Those that came after must have
    // failed in TLS itself, so no request could follow on them.
    for (const AcceptedConnection& connection : service.acceptedConnections().mid(2))
        EXPECT_EQ(connection.tls, AcceptedConnection::Tls::Failed);

    service.changeCertificate(-60, 24 * 3600);
    EXPECT_EQ(client->GetQuotas(), 25);
}

} // namespace
