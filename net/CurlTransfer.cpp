#include "net/CurlTransfer.h"

#include "net/TrustStore.h"

#include <algorithm>
#include <curl/curl.h>
#include <exception>
#include <memory>
#include <mutex>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {

constexpr long kMaxRedirections = 10;
// What libcurl reads from the network at a time, at the least: as much as the curl program
// does. Smaller reads cost a TLS read, a poll and a turn of libcurl's loop each, for nothing:
// the receiver gets its small pieces from the larger read all the same.
constexpr std::size_t kNetworkReadBytes = 100 * 1024;

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

bool isFollowedRedirection(const AnswerHead& head) {
    return head.status >= 300 && head.status < 400 && head.status != 304 &&
           head.header("Location").has_value();
}

// What one transfer hands to libcurl's callbacks: the receiver, and the head of the answer
// being read until it turns out to be the final one.
struct TransferState {
    CURL* handle;
    AnswerReceiver& receiver;
    const TransferCancellation* cancellation;
    bool followsRedirections;
    std::size_t maxReadBytes;
    AnswerHead head;
    bool headDelivered = false;
    // An exception of the receiver's, kept until libcurl has returned: it must not unwind
    // through libcurl's own frames.
    std::exception_ptr receiverError;

    bool deliverHead() {
        headDelivered = true;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &head.status);
        return receiver.headReceived(head);
    }
};

// Runs a callback's work; an exception ends the transfer and is kept for the caller.
template <typename Work> std::size_t guarded(TransferState& state, Work work) {
    try {
        return work();
    } catch (...) {
        state.receiverError = std::current_exception();
        return 0;
    }
}

// One header line at a time, the status line and the blank line that ends the block included.
std::size_t takeHeaderLine(TransferState& state, const char* data, std::size_t length) {
    if (state.headDelivered)
        return length; // trailers of a chunked body
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(length)).trimmed();
    if (line.startsWith("HTTP/")) {
        state.head = AnswerHead{};
        return length;
    }
    if (!line.isEmpty()) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            state.head.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        return length;
    }
    // The block is complete. Interim answers and redirections that libcurl follows are not the
    // final answer.
    long status = 0;
    curl_easy_getinfo(state.handle, CURLINFO_RESPONSE_CODE, &status);
    state.head.status = status;
    if (status < 200 || (state.followsRedirections && isFollowedRedirection(state.head)))
        return length;
    return state.deliverHead() ? length : 0;
}

std::size_t takeBody(TransferState& state, const char* data, std::size_t length) {
    if (!state.headDelivered && !state.deliverHead())
        return 0;
    for (std::size_t offset = 0; offset < length; offset += state.maxReadBytes) {
        if (state.cancellation != nullptr && state.cancellation->cancelled())
            return 0;
        if (!state.receiver.bodyReceived(data + offset,
                                         std::min(state.maxReadBytes, length - offset)))
            return 0;
    }
    return length;
}

std::size_t receiveHeaderLine(char* data, std::size_t size, std::size_t count, void* userData) {
    auto& state = *static_cast<TransferState*>(userData);
    return guarded(state, [&] { return takeHeaderLine(state, data, size * count); });
}

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* userData) {
    auto& state = *static_cast<TransferState*>(userData);
    return guarded(state, [&] { return takeBody(state, data, size * count); });
}

// libcurl calls this often during a transfer, also while it waits for the peer; a non-zero
// answer ends the transfer.
int stopWhenCancelled(void* cancellation, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const TransferCancellation*>(cancellation)->cancelled() ? 1 : 0;
}

// A resumed TLS handshake sends no certificate: the peer is trusted on the strength of the
// one it showed when the session was made. Such a session is offered only while that
// certificate is still within its validity; past it, the handshake starts afresh, so a service
// whose certificate has expired since is refused like any other, and one that renewed it is
// verified anew.
void forgetSessionOfExpiredPeer(const SSL* connection, int where, int) {
    if ((where & SSL_CB_HANDSHAKE_START) == 0)
        return;
    const SSL_SESSION* session = SSL_get_session(connection);
    if (session == nullptr)
        return;
    const X509* peer = SSL_SESSION_get0_peer(const_cast<SSL_SESSION*>(session));
    if (peer == nullptr || X509_cmp_current_time(X509_get0_notAfter(peer)) <= 0)
        // OpenSSL hands the connection over as const, but this is the moment, before the
        // client's first message, where a session to offer may still be chosen.
        SSL_set_session(const_cast<SSL*>(connection), nullptr);
}

// Replaces the certificates libcurl would load with the process's shared trust store, and
// keeps sessions of peers whose certificate has expired from being resumed.
CURLcode useTrustStore(CURL*, void* sslContext, void* trustStore) {
    auto* const context = static_cast<SSL_CTX*>(sslContext);
    SSL_CTX_set1_cert_store(context, static_cast<const TrustStore*>(trustStore)->certificates());
    SSL_CTX_set_info_callback(context, &forgetSessionOfExpiredPeer);
    return CURLE_OK;
}

// Sets options one after the other and remembers whether any was refused.
class HandleSetup {
public:
    explicit HandleSetup(CURL* handle)
        : handle_(handle) {}

    template <typename Value> void set(CURLoption option, Value value) {
        if (succeeded_)
            succeeded_ = curl_easy_setopt(handle_, option, value) == CURLE_OK;
    }
    bool succeeded() const { return succeeded_; }

private:
    CURL* handle_;
    bool succeeded_ = true;
};

HeaderList makeHeaderList(const QList<QByteArray>& headers, bool& succeeded) {
    HeaderList list;
    succeeded = true;
    for (const QByteArray& header : headers) {
        curl_slist* extended = curl_slist_append(list.get(), header.constData());
        if (!extended) {
            succeeded = false;
            break;
        }
        (void)list.release(); // now owned by `extended`
        list.reset(extended);
    }
    return list;
}

long wholeSecondsAtLeastOne(std::chrono::milliseconds duration) {
    return std::max<long>(1, static_cast<long>((duration.count() + 999) / 1000));
}

// The session's proxy for the address (see CurlTransfer) and the hosts reached without it.
struct SessionProxy {
    QByteArray proxy;
    QByteArray directHosts;

    static SessionProxy forAddress(const QByteArray& url) {
        const bool https = url.left(8).compare("https://", Qt::CaseInsensitive) == 0;
        return {qgetenv(https ? "https_proxy" : "http_proxy"), qgetenv("no_proxy")};
    }
};

long curlHttpVersion(HttpVersion version) {
    return version == HttpVersion::Http1_0 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1;
}

// Collects the answer for perform(), up to the body limit.
class CollectingReceiver : public AnswerReceiver {
public:
    CollectingReceiver(std::size_t limit, bool keepsTruncated)
        : limit_(limit)
        , keepsTruncated_(keepsTruncated) {}

    bool headReceived(const AnswerHead& head) override {
        answer_.status = head.status;
        answer_.contentType = head.header("Content-Type").value_or(QByteArray());
        return true;
    }

    bool bodyReceived(const char* data, std::size_t size) override {
        const std::size_t room = limit_ - static_cast<std::size_t>(answer_.body.size());
        if (size <= room) {
            answer_.body.append(data, static_cast<qsizetype>(size));
            return true;
        }
        if (keepsTruncated_) {
            answer_.body.append(data, static_cast<qsizetype>(room));
            truncated_ = true;
        }
        return false;
    }

    bool truncated() const { return truncated_; }
    HttpAnswer takeAnswer() { return std::move(answer_); }

private:
    std::size_t limit_;
    bool keepsTruncated_;
    HttpAnswer answer_;
    bool truncated_ = false;
};

} // namespace

std::optional<QByteArray> AnswerHead::header(const QByteArray& name) const {
    for (const auto& [fieldName, value] : headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

CurlTransfer::CurlTransfer(TransferPolicy policy)
    : policy_(std::move(policy)) {}

std::optional<HttpAnswer> CurlTransfer::perform(Method method, const QByteArray& url,
                                                const QList<QByteArray>& headers,
                                                const std::optional<BasicCredentials>& credentials,
                                                const TransferCancellation* cancellation) const {
    CollectingReceiver receiver(policy_.maxBodyBytes,
                                policy_.overflow == TransferPolicy::Overflow::Truncates);
    if (!stream(method, url, headers, credentials, receiver, cancellation) && !receiver.truncated())
        return std::nullopt;
    return receiver.takeAnswer();
}

bool CurlTransfer::stream(Method method, const QByteArray& url, const QList<QByteArray>& headers,
                          const std::optional<BasicCredentials>& credentials,
                          AnswerReceiver& receiver,
                          const TransferCancellation* cancellation) const {
    if (cancellation != nullptr && cancellation->cancelled())
        return false;
    initialiseCurlOnce();
    // Without the authorities it was told to trust, a transfer does not start at all.
    const std::shared_ptr<const TrustStore> trustStore =
        TrustStore::forExtraAuthority(policy_.extraCaFile);
    if (!trustStore)
        return false;
    const CurlHandle handle(curl_easy_init());
    if (!handle)
        return false;
    bool headersMade = false;
    const HeaderList headerList = makeHeaderList(headers, headersMade);
    if (!headersMade)
        return false;

    const bool follows = policy_.redirections == TransferPolicy::Redirections::Follow;
    const std::size_t maxReadBytes = std::max<std::size_t>(1, policy_.maxReadBytes);
    TransferState state{handle.get(), receiver, cancellation, follows, maxReadBytes, {}, false, {}};
    const char* schemes =
        policy_.schemes == TransferPolicy::Schemes::HttpsOnly ? "https" : "http,https";

    HandleSetup setup(handle.get());
    setup.set(CURLOPT_URL, url.constData());
    setup.set(CURLOPT_PROTOCOLS_STR, schemes);
    setup.set(CURLOPT_REDIR_PROTOCOLS_STR, schemes);
    setup.set(CURLOPT_HTTP_VERSION, curlHttpVersion(policy_.httpVersion));
    setup.set(CURLOPT_NOSIGNAL, 1L);
    // Set, even empty, so that libcurl reads none of the proxy variables itself.
    const SessionProxy proxy = SessionProxy::forAddress(url);
    setup.set(CURLOPT_PROXY, proxy.proxy.constData());
    setup.set(CURLOPT_NOPROXY, proxy.directHosts.constData());
    setup.set(CURLOPT_SSL_VERIFYPEER, 1L);
    setup.set(CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl loads no certificates of its own: the shared trust store replaces them.
    setup.set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    setup.set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    setup.set(CURLOPT_CA_CACHE_TIMEOUT, 0L);
    setup.set(CURLOPT_SSL_CTX_FUNCTION, &useTrustStore);
    setup.set(CURLOPT_SSL_CTX_DATA, const_cast<TrustStore*>(trustStore.get()));
    setup.set(CURLOPT_SHARE, trustStore->sessions());
    setup.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(policy_.connectTimeout.count()));
    // Below the policy's speed for that long (no byte at all, or a trickle) ends the transfer.
    setup.set(CURLOPT_LOW_SPEED_LIMIT,
              static_cast<long>(std::max<std::size_t>(1, policy_.minimumSpeed)));
    setup.set(CURLOPT_LOW_SPEED_TIME, wholeSecondsAtLeastOne(policy_.readTimeout));
    // A peer that trickles bytes would otherwise hold the call for as long as it likes.
    if (policy_.boundedDuration)
        setup.set(CURLOPT_TIMEOUT_MS,
                  static_cast<long>((policy_.connectTimeout + policy_.readTimeout).count()));
    if (follows) {
        setup.set(CURLOPT_FOLLOWLOCATION, 1L);
        setup.set(CURLOPT_MAXREDIRS, kMaxRedirections);
    }
    if (policy_.bodyEnd == TransferPolicy::BodyEnd::AtConnectionClose)
        setup.set(CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    if (!policy_.userAgent.isEmpty())
        setup.set(CURLOPT_USERAGENT, policy_.userAgent.constData());
    // An empty cookie file turns the cookie engine on in memory; the handle, and so the
    // cookies, end with this transfer.
    setup.set(CURLOPT_COOKIEFILE, "");
    if (method == Method::Post) {
        setup.set(CURLOPT_POST, 1L);
        setup.set(CURLOPT_POSTFIELDS, "");
        setup.set(CURLOPT_POSTFIELDSIZE, 0L);
    }
    if (credentials) {
        // libcurl builds the Basic header from the UTF-8 bytes and, on a redirection, sends it
        // to the original host only.
        setup.set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        setup.set(CURLOPT_USERNAME, credentials->userName.toUtf8().constData());
        setup.set(CURLOPT_PASSWORD, credentials->password.toUtf8().constData());
    }
    if (cancellation != nullptr) {
        setup.set(CURLOPT_NOPROGRESS, 0L);
        setup.set(CURLOPT_XFERINFOFUNCTION, &stopWhenCancelled);
        setup.set(CURLOPT_XFERINFODATA, const_cast<TransferCancellation*>(cancellation));
    }
    setup.set(CURLOPT_HTTPHEADER, headerList.get());
    setup.set(CURLOPT_HEADERFUNCTION, &receiveHeaderLine);
    setup.set(CURLOPT_HEADERDATA, &state);
    setup.set(CURLOPT_WRITEFUNCTION, &receiveBody);
    setup.set(CURLOPT_WRITEDATA, &state);
    setup.set(CURLOPT_BUFFERSIZE, static_cast<long>(std::clamp<std::size_t>(
                                      maxReadBytes, kNetworkReadBytes, CURL_MAX_READ_SIZE)));
    if (!setup.succeeded())
        return false;

    const CURLcode result = curl_easy_perform(handle.get());
    if (state.receiverError)
        std::rethrow_exception(state.receiverError);
    if (result != CURLE_OK)
        return false;
    // An answer without a body still has its head.
    return state.headDelivered || state.deliverHead();
}
