#include "tests/support/StandInProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace {

// Generous: making the throwaway authority on a loaded machine.
constexpr int kStartTimeoutMs = 60000;
constexpr int kCommandTimeoutMs = 30000;

// Latin-1 maps each character up to U+00FF to one byte, so header bytes sent that way survive
// JSON. The body comes as base64, since JSON text cannot carry arbitrary bytes.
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

// An absent header gives nullopt, which differs from a header that is present with an empty value.
std::optional<QByteArray> ReceivedRequest::header(const QByteArray& name) const {
    for (const auto& [fieldName, value] : headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

StandInProcess::StandInProcess(const QString& script, QStringList arguments,
                               const QString& password, bool plainHttp, const QString& certsDir)
    : name_(script) {
    const auto fail = [this](const QString& what) {
        throw std::runtime_error((name_ + QStringLiteral(": ") + what).toStdString());
    };
    if (!folder_.isValid())
        fail(QStringLiteral("cannot make a temporary folder"));
    // An empty certsDir means a folder inside the temporary one, removed with this object; a
    // folder given by the caller is left in place and can serve several servers.
    certsDir_ = certsDir.isEmpty() ? folder_.filePath(QStringLiteral("certs")) : certsDir;
    const QString passwordFile = folder_.filePath(QStringLiteral("password"));
    QFile file(passwordFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(password.toUtf8() + '\n') < 0)
        fail(QStringLiteral("cannot write ") + passwordFile);
    // Closing flushes the buffered password to disk before the server is started and reads it.
    file.close();
    // Paths go through serverPath() because the server may name the same file differently, as it
    // does under Wine.
    arguments << QStringLiteral("--password-file") << StandInChannel::serverPath(passwordFile);
    if (plainHttp)
        arguments << QStringLiteral("--plain");
    else
        arguments << QStringLiteral("--certs-dir") << StandInChannel::serverPath(certsDir_);

    channel_ = std::make_unique<StandInChannel>(script, arguments);
    // A plain HTTP server announces no authority, so waiting for that line would consume the port
    // line and fail on its prefix.
    if (!plainHttp)
        caFile_ =
            StandInChannel::localPath(QString::fromUtf8(readField("ca-file: ", kStartTimeoutMs)));
    bool isNumber = false;
    port_ = readField("port: ", kStartTimeoutMs).toUShort(&isNumber);
    // Port 0 is refused too, because it is no port that a client could connect to.
    if (!isNumber || port_ == 0)
        fail(QStringLiteral("no port announced"));
}

// Members are destroyed in reverse order: channel_ ends the server before folder_ removes the
// files it uses.
StandInProcess::~StandInProcess() = default;

// Compact JSON keeps the request on one line. A reply that is not a JSON object parses to an empty
// one, has no "ok", and so throws like a refusal.
QJsonObject StandInProcess::command(const QJsonObject& request) {
    channel_->writeLine(QJsonDocument(request).toJson(QJsonDocument::Compact), kCommandTimeoutMs);
    const QJsonObject reply =
        QJsonDocument::fromJson(channel_->readLine(kCommandTimeoutMs)).object();
    if (!reply.value(QStringLiteral("ok")).toBool())
        throw std::runtime_error((name_ + QStringLiteral(": command refused: ") +
                                  reply.value(QStringLiteral("error")).toString())
                                     .toStdString());
    return reply;
}

QList<ReceivedRequest> StandInProcess::receivedRequests() {
    const QJsonObject reply =
        command(QJsonObject{{QStringLiteral("command"), QStringLiteral("requests")}});
    QList<ReceivedRequest> requests;
    for (const QJsonValue& request : reply.value(QStringLiteral("requests")).toArray())
        requests.append(receivedRequest(request.toObject()));
    return requests;
}

// Consumes one line even when the prefix does not match, so callers must ask for fields in the
// order the server prints them.
QByteArray StandInProcess::readField(const QByteArray& prefix, int timeoutMs) {
    const QByteArray line = channel_->readLine(timeoutMs);
    if (!line.startsWith(prefix))
        throw std::runtime_error(
            (name_ + QStringLiteral(": unexpected line: ") + QString::fromUtf8(line))
                .toStdString());
    return line.mid(prefix.size());
}
