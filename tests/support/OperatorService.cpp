#include "tests/support/OperatorService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

// The password is not among the arguments: the constructor hands it to StandInProcess separately.
// Default options give "--port 0 --quota 25 --user demo --certificate server".
QStringList serviceArguments(const OperatorService::Options& options) {
    QStringList arguments{QStringLiteral("--port"),  QString::number(options.port),
                          QStringLiteral("--quota"), QString::number(options.quota),
                          QStringLiteral("--user"),  options.user};
    if (!options.plainHttp)
        arguments << QStringLiteral("--certificate") << options.certificate;
    if (options.offersHttp2)
        arguments << QStringLiteral("--alpn") << QStringLiteral("h2,http/1.1");
    return arguments;
}

// An array of [name, value] pairs, not an object, keeps the order of the headers and lets a name
// occur more than once.
QJsonArray headerArray(const QList<HeaderField>& headers) {
    QJsonArray array;
    for (const auto& [name, value] : headers)
        array.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    return array;
}

} // namespace

OperatorService::OperatorService()
    : OperatorService(Options{}) {}

OperatorService::OperatorService(const Options& options)
    : plainHttp_(options.plainHttp)
    , process_(QStringLiteral("operator-service"), serviceArguments(options), options.password,
               options.plainHttp, options.certsDir) {}

QString OperatorService::rootUrl() const {
    // Uses the port the process reports, not the one in the options, which may be 0.
    return (plainHttp_ ? QStringLiteral("http://localhost:")
                       : QStringLiteral("https://localhost:")) +
           QString::number(port());
}

void OperatorService::queueAnswer(const CannedAnswer& answer) {
    // The body travels as base64 because a JSON string holds text and could not carry arbitrary
    // bytes unchanged.
    QJsonObject request{{QStringLiteral("command"), QStringLiteral("answer")},
                        {QStringLiteral("status"), answer.status},
                        {QStringLiteral("body"), QString::fromLatin1(answer.body.toBase64())},
                        {QStringLiteral("headers"), headerArray(answer.headers)},
                        {QStringLiteral("delay_before"), answer.delayBeforeSeconds},
                        {QStringLiteral("delay_middle"), answer.delayMiddleSeconds},
                        {QStringLiteral("byte_interval"), answer.byteIntervalSeconds}};
    // From here on, members are added only when they are set, so the service can tell an absent
    // one from a zero: a reset_after of 0 is still sent, while an empty optional sends nothing.
    if (!answer.contentType.isEmpty())
        request.insert(QStringLiteral("content_type"), QString::fromLatin1(answer.contentType));
    if (answer.streamLength)
        request.insert(QStringLiteral("stream_length"), static_cast<double>(*answer.streamLength));
    if (answer.resetAfter)
        request.insert(QStringLiteral("reset_after"), static_cast<double>(*answer.resetAfter));
    if (answer.held)
        request.insert(QStringLiteral("held"), true);
    process_.command(request);
}

void OperatorService::releaseHeldAnswer() {
    process_.command(QJsonObject{{QStringLiteral("command"), QStringLiteral("release")}});
}

void OperatorService::changeCertificate(double validFromSeconds, double validUntilSeconds) {
    // Both offsets count from now: -7200 and -3600 ask for a certificate that ran out an hour ago.
    process_.command(QJsonObject{{QStringLiteral("command"), QStringLiteral("certificate")},
                                 {QStringLiteral("valid_from"), validFromSeconds},
                                 {QStringLiteral("valid_until"), validUntilSeconds}});
}

QList<ReceivedRequest> OperatorService::receivedRequests() {
    return process_.receivedRequests();
}

QStringList OperatorService::validatedTickets() {
    QStringList tickets;
    for (const ReceivedRequest& request : receivedRequests()) {
        // The second word of "GET /path HTTP/1.1" is the target. A line without one gives an empty
        // target, which the prefix test skips.
        const QByteArray target = request.requestLine.split(' ').value(1);
        if (!target.startsWith("/v1/api/tickets/validate?"))
            continue;
        // QUrlQuery leaves "+" as it is, although forms use it for a blank, so it becomes "%20"
        // before decoding. A real plus sign arrives as "%2B" and is not touched:
        // "ticket_id=A+1%2B2" gives "A 1+2".
        QByteArray query = target.mid(target.indexOf('?') + 1);
        tickets.append(QUrlQuery(QString::fromLatin1(query.replace('+', "%20")))
                           .queryItemValue(QStringLiteral("ticket_id"), QUrl::FullyDecoded));
    }
    return tickets;
}

QList<AcceptedConnection> OperatorService::acceptedConnections() {
    const QJsonObject reply =
        process_.command(QJsonObject{{QStringLiteral("command"), QStringLiteral("connections")}});
    QList<AcceptedConnection> connections;
    for (const QJsonValue& value : reply.value(QStringLiteral("connections")).toArray()) {
        const QJsonObject object = value.toObject();
        AcceptedConnection connection;
        // Members missing from the reply read as an empty string or false. Any `tls` value other
        // than "ok" and "failed", a missing one included, therefore ends as Tls::None.
        const QString tls = object.value(QStringLiteral("tls")).toString();
        connection.tls = tls == QStringLiteral("ok")       ? AcceptedConnection::Tls::Established
                         : tls == QStringLiteral("failed") ? AcceptedConnection::Tls::Failed
                                                           : AcceptedConnection::Tls::None;
        connection.alpn = object.value(QStringLiteral("alpn")).toString().toLatin1();
        connection.noDelay = object.value(QStringLiteral("no_delay")).toBool();
        connection.resumed = object.value(QStringLiteral("resumed")).toBool();
        connections.append(connection);
    }
    return connections;
}
