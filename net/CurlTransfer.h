#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>

// The final answer of one HTTP exchange.
struct HttpAnswer {
    long status = 0;
    QByteArray contentType;
    QByteArray body;
};

// User name and password for HTTP Basic authentication.
struct BasicCredentials {
    QString userName;
    QString password;
};

// How a transfer may go: which schemes, whom to trust, how long to wait, how much to read.
struct TransferPolicy {
    enum class Schemes { HttpsOnly, HttpAndHttps };
    enum class Redirections { Follow, Refuse };
    // What a body longer than maxBodyBytes does: fail the transfer, or end it with the bytes
    // read so far.
    enum class Overflow { Fails, Truncates };

    Schemes schemes = Schemes::HttpsOnly;
    Redirections redirections = Redirections::Refuse;
    // Trusted on top of the system's certificate store; empty for none.
    QString extraCaFile;
    std::chrono::milliseconds connectTimeout{30000};
    // Longest time without a byte from the peer; counted in whole seconds, at least one.
    std::chrono::milliseconds readTimeout{30000};
    std::size_t maxBodyBytes = 1024 * 1024;
    Overflow overflow = Overflow::Fails;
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

// One HTTP request over libcurl, on a handle of its own: TLS peers are always verified against
// the system store plus the policy's extra authority, cookies live only as long as the
// transfer, nothing is retried. Credentials are never sent to another host on a redirection.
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

private:
    TransferPolicy policy_;
};
