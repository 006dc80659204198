#pragma once

#include "tests/support/StandInProcess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// An answer the stand-in service gives to the next request instead of its own.
struct CannedAnswer {
    int status = 200;
    QByteArray body;
    // Empty: no Content-Type header at all.
    QByteArray contentType = "application/json";
    QList<HeaderField> headers;
    double delayBeforeSeconds = 0;
    // A pause after the first half of the body has been sent.
    double delayMiddleSeconds = 0;
    // Sends the body one byte at a time, with this pause after each.
    double byteIntervalSeconds = 0;
    // Sends `body` repeated up to this many bytes (and announces that length), streamed by the
    // service without being built in memory.
    std::optional<qint64> streamLength;
    // Resets the connection (TCP RST, no TLS close) after this many bytes of the body.
    std::optional<qint64> resetAfter;
    // Kept back, its request received, until releaseHeldAnswer().
    bool held = false;
};

// A connection the stand-in service accepted.
struct AcceptedConnection {
    enum class Tls { None, Established, Failed };
    Tls tls = Tls::None;
    // The protocol the client chose in the TLS handshake; empty when none was chosen.
    QByteArray alpn;
    // Whether the service's small writes go out at once (TCP_NODELAY).
    bool noDelay = false;
    // Whether the client resumed an earlier TLS session (and so saw no certificate).
    bool resumed = false;
};

// The stand-in operator service (tools/standin/operator-service) running on loopback for one
// test: HTTPS with a certificate from a throwaway authority made in a temporary folder (or
// plain HTTP), the real quota and validation protocol unless canned answers are queued, and
// a journal of every request received. Throws std::runtime_error when it cannot be started.
class OperatorService {
public:
    struct Options {
        int quota = 25;
        // 0 picks a free port; a given one lets a service started again keep the address.
        quint16 port = 0;
        QString user = QStringLiteral("demo");
        QString password = QStringLiteral("secret");
        // The folder's certificate to present: "server", "selfsigned" or "otherhost".
        QString certificate = QStringLiteral("server");
        // An existing authority folder (another service's certsDir()); empty for a new one.
        QString certsDir;
        bool plainHttp = false;
        // Offers HTTP/2 and HTTP/1.1 in the TLS handshake, as most servers do.
        bool offersHttp2 = false;
    };

    OperatorService();
    explicit OperatorService(const Options& options);
    OperatorService(const OperatorService&) = delete;
    OperatorService& operator=(const OperatorService&) = delete;

    quint16 port() const { return process_.port(); }
    // The authority to trust (ServiceCAFile); empty for plain HTTP.
    QString caFile() const { return process_.caFile(); }
    QString certsDir() const { return process_.certsDir(); }
    // "https://localhost:<port>" (http for plain HTTP), the form of ServiceRootURL.
    QString rootUrl() const;

    void queueAnswer(const CannedAnswer& answer);
    // Sends the oldest held answer not released yet (as soon as its request has come).
    void releaseHeldAnswer();
    // From the next connection on, presents a new certificate for the local names, signed by
    // the same authority, valid between these offsets from now (negative: in the past).
    void changeCertificate(double validFromSeconds, double validUntilSeconds);
    QList<ReceivedRequest> receivedRequests();
    // The ticket numbers of the validation requests received so far, in order.
    QStringList validatedTickets();
    QList<AcceptedConnection> acceptedConnections();

private:
    bool plainHttp_;
    StandInProcess process_;
};
