#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <utility>

using HeaderField = std::pair<QByteArray, QByteArray>;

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
};

// A request exactly as the stand-in service received it.
struct ReceivedRequest {
    QByteArray requestLine;
    QList<HeaderField> headers;
    QByteArray body;

    // The first header of that name, whatever its letter case.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// A connection the stand-in service accepted.
struct AcceptedConnection {
    enum class Tls { None, Established, Failed };
    Tls tls = Tls::None;
    // The protocol the client chose in the TLS handshake; empty when none was chosen.
    QByteArray alpn;
    // Whether the service's small writes go out at once (TCP_NODELAY).
    bool noDelay = false;
};

// The stand-in operator service (tools/standin/operator-service) running on loopback for one
// test: HTTPS with a certificate from a throwaway authority made in a temporary folder (or
// plain HTTP), the real quota and validation protocol unless canned answers are queued, and
// a journal of every request received. Throws std::runtime_error when it cannot be started.
class OperatorService {
public:
    struct Options {
        int quota = 25;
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
    ~OperatorService();
    OperatorService(const OperatorService&) = delete;
    OperatorService& operator=(const OperatorService&) = delete;

    quint16 port() const { return port_; }
    // The authority to trust (ServiceCAFile); empty for plain HTTP.
    QString caFile() const { return caFile_; }
    QString certsDir() const { return certsDir_; }
    // "https://localhost:<port>" (http for plain HTTP), the form of ServiceRootURL.
    QString rootUrl() const;

    void queueAnswer(const CannedAnswer& answer);
    QList<ReceivedRequest> receivedRequests();
    QList<AcceptedConnection> acceptedConnections();

private:
    QJsonObject command(const QJsonObject& request);
    QByteArray readLine(int timeoutMs);
    QByteArray readField(const QByteArray& prefix, int timeoutMs);

    bool plainHttp_;
    QTemporaryDir folder_;
    QString certsDir_;
    QProcess process_;
    QString caFile_;
    quint16 port_ = 0;
};
