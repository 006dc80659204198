#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <utility>

// The final answer of one HTTP exchange.
struct HttpAnswer {
    long status = 0;
    QByteArray contentType;
    QByteArray body;
};

// The status line and headers of the final answer, as received.
struct AnswerHead {
    long status = 0;
    // "Name", "value" pairs in the order received, values without surrounding blanks.
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The first header of that name, whatever its letter case.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// User name and password for HTTP Basic authentication.
struct BasicCredentials {
    QString userName;
    QString password;
};

enum class HttpVersion { Http1_0, Http1_1 };

// How a transfer may go: which schemes and protocol, whom to trust, how long to wait, how much
// to read.
struct TransferPolicy {
    enum class Schemes { HttpsOnly, HttpAndHttps };
    enum class Redirections { Follow, Refuse };
    // What a body longer than maxBodyBytes does in perform(): fail the transfer, or end it with
    // the bytes read so far.
    enum class Overflow { Fails, Truncates };
    // Where a body ends: at its Content-Length, or only when the server closes the connection,
    // so that a body longer or shorter than announced reaches the receiver as it came.
    enum class BodyEnd { AtContentLength, AtConnectionClose };

    Schemes schemes = Schemes::HttpsOnly;
    Redirections redirections = Redirections::Refuse;
    // Spoken as chosen, never negotiated upwards (no HTTP/2).
    HttpVersion httpVersion = HttpVersion::Http1_1;
    // The User-Agent header; none when empty.
    QByteArray userAgent;
    // Trusted on top of the system's certificate store; empty for none. When it cannot be read,
    // every transfer fails.
    QString extraCaFile;
    std::chrono::milliseconds connectTimeout{30000};
    // Longest time without a byte from the peer; counted in whole seconds, at least one.
    std::chrono::milliseconds readTimeout{30000};
    // A transfer slower than this many bytes a second over a whole readTimeout fails: a peer
    // that trickles bytes is a stalled one.
    std::size_t minimumSpeed = 1;
    // Whether the whole transfer must end within connectTimeout + readTimeout. Downloads of
    // any size turn it off and rely on readTimeout alone.
    bool boundedDuration = true;
    std::size_t maxBodyBytes = 1024 * 1024;
    Overflow overflow = Overflow::Fails;
    // The largest piece of body handed to a receiver at once (at least 100 KiB are read from
    // the network at a time; larger reads are handed over in pieces).
    std::size_t maxReadBytes = 16 * 1024;
    BodyEnd bodyEnd = BodyEnd::AtContentLength;
};

// Lets another thread end transfers under way: once cancel() is called, every transfer given
// this object stops within a fraction of a second and fails, and later ones fail at once.
class TransferCancellation {
public:
    void cancel() { cancelled_.store(true); }
    bool cancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
};

// Takes an answer as it arrives. Returning false from either call ends the transfer, which
// then fails; an exception ends it too and reaches the caller of stream() once the network
// handles are released.
class AnswerReceiver {
public:
    virtual ~AnswerReceiver() = default;
    // The final answer's status and headers, once complete and before any of its body.
    virtual bool headReceived(const AnswerHead& head) = 0;
    // One read of the body, never more than the policy's maxReadBytes.
    virtual bool bodyReceived(const char* data, std::size_t size) = 0;
};

// One HTTP request over libcurl, on a handle of its own: TLS peers are always verified against
// the system store plus the policy's extra authority (a TLS session of an earlier transfer is
// resumed only while the certificate it was verified with is still valid), cookies live only
// as long as the transfer, nothing is retried. Credentials are never sent to another host on a
// redirection.
//
// The proxy is the one the desktop session configures in the environment, read at each
// transfer: `https_proxy` for an https address, `http_proxy` for an http one (a redirection
// keeps the proxy of the first address), none when the variable is unset or empty; the hosts
// that `no_proxy` lists (comma-separated names, domains, addresses or networks, "*" for all) are
// reached directly. No other variable is read (not the upper-case forms, not all_proxy). TLS
// goes through the proxy's tunnel, so the peer is verified as without a proxy.
class CurlTransfer {
public:
    enum class Method { Get, Post };

    explicit CurlTransfer(TransferPolicy policy);

    // The final answer, whatever its status; nothing when the transfer failed (name
    // resolution, connection, TLS verification, time-out, refused scheme or redirection, a
    // body over the limit, cancellation).
    std::optional<HttpAnswer> perform(Method method, const QByteArray& url,
                                      const QList<QByteArray>& headers = {},
                                      const std::optional<BasicCredentials>& credentials = {},
                                      const TransferCancellation* cancellation = nullptr) const;

    // Hands the final answer to `receiver` as it arrives. True when the transfer ended
    // normally; false for every failure perform() knows, and when the receiver ended it.
    bool stream(Method method, const QByteArray& url, const QList<QByteArray>& headers,
                const std::optional<BasicCredentials>& credentials, AnswerReceiver& receiver,
                const TransferCancellation* cancellation = nullptr) const;

private:
    TransferPolicy policy_;
};
