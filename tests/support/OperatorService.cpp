#include "OperatorService.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace {

// Generous: making the throwaway authority and starting Python on a loaded machine.
constexpr int kStartTimeoutMs = 60000;
constexpr int kCommandTimeoutMs = 30000;

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(("operator-service: " + what).toStdString());
}

QString writePasswordFile(const QTemporaryDir& folder, const QString& password) {
    const QString path = folder.filePath(QStringLiteral("password"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(password.toUtf8() + '\n') < 0)
        fail(QStringLiteral("cannot write ") + path);
    return path;
}

QJsonArray headerArray(const QList<HeaderField>& headers) {
    QJsonArray array;
    for (const auto& [name, value] : headers)
        array.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    return array;
}

ReceivedRequest receivedRequest(const QJsonObject& object) {
    ReceivedRequest request;
    request.requestLine = object.value(QStringLiteral("request_line")).toString().toLatin1();
    for (const QJsonValue& header : object.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray pair = header.toArray();
        request.headers.append(
            {pair.at(0).toString().toLatin1(), pair.at(1).toString().toLatin1()});
    }
    request.body =
        QByteArray::fromBase64(object.value(QStringLiteral("body")).toString().toLatin1());
    return request;
}

} // namespace

std::optional<QByteArray> ReceivedRequest::header(const QByteArray& name) const {
    for (const auto& [fieldName, value] : headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

OperatorService::OperatorService()
    : OperatorService(Options{}) {}

OperatorService::OperatorService(const Options& options)
    : plainHttp_(options.plainHttp) {
    if (!folder_.isValid())
        fail(QStringLiteral("cannot make a temporary folder"));
    certsDir_ =
        options.certsDir.isEmpty() ? folder_.filePath(QStringLiteral("certs")) : options.certsDir;
    QStringList arguments{QStringLiteral(TAMPILEUR_STANDIN_DIR "/operator-service"),
                          QStringLiteral("--port"),
                          QStringLiteral("0"),
                          QStringLiteral("--quota"),
                          QString::number(options.quota),
                          QStringLiteral("--user"),
                          options.user,
                          QStringLiteral("--password-file"),
                          writePasswordFile(folder_, options.password)};
    if (plainHttp_)
        arguments << QStringLiteral("--plain");
    else
        arguments << QStringLiteral("--certs-dir") << certsDir_ << QStringLiteral("--certificate")
                  << options.certificate;
    if (options.offersHttp2)
        arguments << QStringLiteral("--alpn") << QStringLiteral("h2,http/1.1");

    // Its log goes to the test's error output, which CTest shows when a test fails.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(TAMPILEUR_PYTHON3), arguments);
    if (!process_.waitForStarted(kStartTimeoutMs))
        fail(QStringLiteral("cannot start: ") + process_.errorString());
    if (!plainHttp_)
        caFile_ = QString::fromUtf8(readField("ca-file: ", kStartTimeoutMs));
    bool isNumber = false;
    port_ = readField("port: ", kStartTimeoutMs).toUShort(&isNumber);
    if (!isNumber || port_ == 0)
        fail(QStringLiteral("no port announced"));
}

OperatorService::~OperatorService() {
    process_.kill();
    process_.waitForFinished(kCommandTimeoutMs);
}

QString OperatorService::rootUrl() const {
    return (plainHttp_ ? QStringLiteral("http://localhost:")
                       : QStringLiteral("https://localhost:")) +
           QString::number(port_);
}

void OperatorService::queueAnswer(const CannedAnswer& answer) {
    QJsonObject request{{QStringLiteral("command"), QStringLiteral("answer")},
                        {QStringLiteral("status"), answer.status},
                        {QStringLiteral("body"), QString::fromLatin1(answer.body.toBase64())},
                        {QStringLiteral("headers"), headerArray(answer.headers)},
                        {QStringLiteral("delay_before"), answer.delayBeforeSeconds},
                        {QStringLiteral("delay_middle"), answer.delayMiddleSeconds},
                        {QStringLiteral("byte_interval"), answer.byteIntervalSeconds}};
    if (!answer.contentType.isEmpty())
        request.insert(QStringLiteral("content_type"), QString::fromLatin1(answer.contentType));
    command(request);
}

QList<ReceivedRequest> OperatorService::receivedRequests() {
    const QJsonObject reply =
        command(QJsonObject{{QStringLiteral("command"), QStringLiteral("requests")}});
    QList<ReceivedRequest> requests;
    for (const QJsonValue& request : reply.value(QStringLiteral("requests")).toArray())
        requests.append(receivedRequest(request.toObject()));
    return requests;
}

QList<AcceptedConnection> OperatorService::acceptedConnections() {
    const QJsonObject reply =
        command(QJsonObject{{QStringLiteral("command"), QStringLiteral("connections")}});
    QList<AcceptedConnection> connections;
    for (const QJsonValue& value : reply.value(QStringLiteral("connections")).toArray()) {
        const QJsonObject object = value.toObject();
        AcceptedConnection connection;
        const QString tls = object.value(QStringLiteral("tls")).toString();
        connection.tls = tls == QStringLiteral("ok")       ? AcceptedConnection::Tls::Established
                         : tls == QStringLiteral("failed") ? AcceptedConnection::Tls::Failed
                                                           : AcceptedConnection::Tls::None;
        connection.alpn = object.value(QStringLiteral("alpn")).toString().toLatin1();
        connection.noDelay = object.value(QStringLiteral("no_delay")).toBool();
        connections.append(connection);
    }
    return connections;
}

QJsonObject OperatorService::command(const QJsonObject& request) {
    process_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!process_.waitForBytesWritten(kCommandTimeoutMs))
        fail(QStringLiteral("command not delivered"));
    const QJsonObject reply = QJsonDocument::fromJson(readLine(kCommandTimeoutMs)).object();
    if (!reply.value(QStringLiteral("ok")).toBool())
        fail(QStringLiteral("command refused: ") + reply.value(QStringLiteral("error")).toString());
    return reply;
}

QByteArray OperatorService::readLine(int timeoutMs) {
    while (!process_.canReadLine()) {
        if (process_.state() != QProcess::Running || !process_.waitForReadyRead(timeoutMs))
            fail(QStringLiteral("no answer on its standard output"));
    }
    return process_.readLine().trimmed();
}

QByteArray OperatorService::readField(const QByteArray& prefix, int timeoutMs) {
    const QByteArray line = readLine(timeoutMs);
    if (!line.startsWith(prefix))
        fail(QStringLiteral("unexpected line: ") + QString::fromUtf8(line));
    return line.mid(prefix.size());
}
