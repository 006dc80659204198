#pragma once

#include "tests/support/StandInProcess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// How the update server answers one path.
struct Publication {
    int status = 200;
    QByteArray body;
    // A file sent as the body instead (large downloads).
    QString file;
    QByteArray contentType = "text/html";
    QList<HeaderField> headers;
    // The Content-Length announced: the real length unless given; `sendsLength` false sends none.
    std::optional<qint64> announcedLength;
    bool sendsLength = true;
    // Answered only once release() is called for the path.
    bool held = false;
    // Sends `body` repeated up to this many bytes, streamed by the server without being built
    // in memory; the announced length is this one unless given.
    std::optional<qint64> streamLength;
    // Resets the connection (TCP RST, no TLS close) after this many bytes of the body.
    std::optional<qint64> resetAfter;
    // Sends the body one byte at a time, with this pause after each.
    double byteIntervalSeconds = 0;
    // Answered to whoever asks, with or without the credentials, as a mirror would.
    bool isPublic = false;
};

// The stand-in update server (tools/standin/update-server) for one test: HTTP/1.0 on loopback,
// over TLS with a certificate from a throwaway authority (valid for localhost, 127.0.0.1 and
// 127.0.0.2), answering only requests with its Basic credentials unless a path is public, with a
// journal of every request. It listens on port 443 by default, which the update engine always
// uses for TLS: tests run in a network namespace of their own (tests/support/private-session).
class UpdateServer {
public:
    struct Options {
        // 127.0.0.2 plays a second host beside 127.0.0.1.
        QString address = QStringLiteral("127.0.0.1");
        quint16 port = 443;
        QString user = QStringLiteral("update");
        QString password = QStringLiteral("update-secret");
        bool plainHttp = false;
        // An existing authority folder (another server's certsDir()), so that one authority
        // vouches for both; empty for a new one.
        QString certsDir;
    };

    UpdateServer();
    explicit UpdateServer(const Options& options);

    quint16 port() const { return process_.port(); }
    QString caFile() const { return process_.caFile(); }
    QString certsDir() const { return process_.certsDir(); }

    void publish(const QByteArray& path, const Publication& publication);
    void release(const QByteArray& path);
    // From the next connection on, presents a new certificate for localhost and 127.0.0.1,
    // signed by the same authority, valid between these offsets from now (negative: past).
    void changeCertificate(double validFromSeconds, double validUntilSeconds);
    QList<ReceivedRequest> receivedRequests();

private:
    StandInProcess process_;
};

// An information page as the update server publishes it, one META line per field given.
QByteArray infoPage(const QList<std::pair<QByteArray, QByteArray>>& fields);
