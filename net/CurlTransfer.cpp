#include "CurlTransfer.h"

#include <QFile>
#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace {

constexpr long kMaxRedirections = 10;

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

// Collects the answer body up to a limit.
struct BodySink {
    std::size_t limit;
    bool keepsTruncated;
    QByteArray body;
    bool truncated = false;
};

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* userData) {
    auto& sink = *static_cast<BodySink*>(userData);
    const std::size_t length = size * count;
    const std::size_t room = sink.limit - static_cast<std::size_t>(sink.body.size());
    if (length <= room) {
        sink.body.append(data, static_cast<qsizetype>(length));
        return length;
    }
    if (sink.keepsTruncated) {
        sink.body.append(data, static_cast<qsizetype>(room));
        sink.truncated = true;
    }
    return 0; // ends the transfer
}

// Adds the extra authority to the store curl has filled from the system's certificates, so
// both are trusted.
CURLcode trustExtraAuthority(CURL*, void* sslContext, void* caFile) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (X509_STORE_load_file(store, static_cast<const char*>(caFile)) != 1) {
        ERR_clear_error();
        return CURLE_SSL_CACERT_BADFILE;
    }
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

// libcurl calls this often during a transfer, also while it waits for the peer; a non-zero
// answer ends the transfer.
int stopWhenCancelled(void* cancellation, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const TransferCancellation*>(cancellation)->cancelled() ? 1 : 0;
}

long wholeSecondsAtLeastOne(std::chrono::milliseconds duration) {
    return std::max<long>(1, static_cast<long>((duration.count() + 999) / 1000));
}

} // namespace

CurlTransfer::CurlTransfer(TransferPolicy policy)
    : policy_(std::move(policy)) {}

std::optional<HttpAnswer> CurlTransfer::perform(Method method, const QByteArray& url,
                                                const QList<QByteArray>& headers,
                                                const std::optional<BasicCredentials>& credentials,
                                                const TransferCancellation* cancellation) const {
    if (cancellation != nullptr && cancellation->cancelled())
        return std::nullopt;
    initialiseCurlOnce();
    const CurlHandle handle(curl_easy_init());
    if (!handle)
        return std::nullopt;
    bool headersMade = false;
    const HeaderList headerList = makeHeaderList(headers, headersMade);
    if (!headersMade)
        return std::nullopt;

    BodySink sink{
        policy_.maxBodyBytes, policy_.overflow == TransferPolicy::Overflow::Truncates, {}};
    const QByteArray caFile = QFile::encodeName(policy_.extraCaFile);
    const char* schemes =
        policy_.schemes == TransferPolicy::Schemes::HttpsOnly ? "https" : "http,https";

    HandleSetup setup(handle.get());
    setup.set(CURLOPT_URL, url.constData());
    setup.set(CURLOPT_PROTOCOLS_STR, schemes);
    setup.set(CURLOPT_REDIR_PROTOCOLS_STR, schemes);
    setup.set(CURLOPT_NOSIGNAL, 1L);
    // The program takes nothing from the environment: libcurl's proxy variables stay unread.
    setup.set(CURLOPT_PROXY, "");
    setup.set(CURLOPT_SSL_VERIFYPEER, 1L);
    setup.set(CURLOPT_SSL_VERIFYHOST, 2L);
    // A certificate store shared between transfers would also share the extra authority.
    setup.set(CURLOPT_CA_CACHE_TIMEOUT, 0L);
    if (!caFile.isEmpty()) {
        setup.set(CURLOPT_SSL_CTX_FUNCTION, &trustExtraAuthority);
        setup.set(CURLOPT_SSL_CTX_DATA, caFile.constData());
    }
    setup.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(policy_.connectTimeout.count()));
    // No byte for that long (below one byte a second over the period) ends the transfer.
    setup.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    setup.set(CURLOPT_LOW_SPEED_TIME, wholeSecondsAtLeastOne(policy_.readTimeout));
    if (policy_.redirections == TransferPolicy::Redirections::Follow) {
        setup.set(CURLOPT_FOLLOWLOCATION, 1L);
        setup.set(CURLOPT_MAXREDIRS, kMaxRedirections);
    }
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
    setup.set(CURLOPT_WRITEFUNCTION, &receiveBody);
    setup.set(CURLOPT_WRITEDATA, &sink);
    if (!setup.succeeded())
        return std::nullopt;

    const CURLcode result = curl_easy_perform(handle.get());
    if (result != CURLE_OK && !(sink.truncated && result == CURLE_WRITE_ERROR))
        return std::nullopt;

    HttpAnswer answer;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(handle.get(), CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK &&
        contentType)
        answer.contentType = contentType;
    answer.body = std::move(sink.body);
    return answer;
}
