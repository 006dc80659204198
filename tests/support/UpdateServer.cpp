/*
 * Drives the server process with JSON commands: the publishing, releasing and certificate methods
 * each build one object with a "command" key and hand it to the StandInProcess. The options are
 * fixed at construction, most of them as command-line arguments. infoPage() stands apart and
 * builds a page that can serve as a publication's body.
 */
#include "tests/support/UpdateServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QStringList serverArguments(const UpdateServer::Options& options) {
    return {QStringLiteral("--address"),   options.address,          QStringLiteral("--port"),
            QString::number(options.port), QStringLiteral("--user"), options.user};
}

} // namespace

UpdateServer::UpdateServer()
    : UpdateServer(Options{}) {}

UpdateServer::UpdateServer(const Options& options)
    : process_(QStringLiteral("update-server"), serverArguments(options), options.password,
               options.plainHttp, options.certsDir) {}

void UpdateServer::publish(const QByteArray& path, const Publication& publication) {
    QJsonArray headers;
    // Headers travel as an array of [name, value] pairs, not as an object, so their order and
    // repeated names such as two Set-Cookie lines survive.
    for (const auto& [name, value] : publication.headers)
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    QJsonObject command{{QStringLiteral("command"), QStringLiteral("publish")},
                        {QStringLiteral("path"), QString::fromLatin1(path)},
                        {QStringLiteral("status"), publication.status},
                        {QStringLiteral("headers"), headers},
                        {QStringLiteral("hold"), publication.held},
                        {QStringLiteral("byte_interval"), publication.byteIntervalSeconds},
                        {QStringLiteral("public"), publication.isPublic}};
    // A file takes precedence over the body. The body goes as Base64 because JSON strings hold
    // text, and bytes such as 0xFF must arrive unchanged.
    if (publication.file.isEmpty())
        command.insert(QStringLiteral("body"), QString::fromLatin1(publication.body.toBase64()));
    else
        command.insert(QStringLiteral("file"), StandInChannel::serverPath(publication.file));
    if (!publication.contentType.isEmpty())
        command.insert(QStringLiteral("content_type"),
                       QString::fromLatin1(publication.contentType));
    // Three cases: null for no length, a number for an announced one, and no key when the
    // publication sets neither. sendsLength false wins over announcedLength; a 10-byte body with
    // announcedLength 20 sends 20.
    if (!publication.sendsLength)
        command.insert(QStringLiteral("content_length"), QJsonValue::Null);
    else if (publication.announcedLength)
        command.insert(QStringLiteral("content_length"),
                       static_cast<double>(*publication.announcedLength));
    if (publication.streamLength)
        command.insert(QStringLiteral("stream_length"),
                       static_cast<double>(*publication.streamLength));
    // The test is whether a value is present, not whether it is non-zero, so a reset after 0 bytes
    // is still sent.
    if (publication.resetAfter)
        command.insert(QStringLiteral("reset_after"), static_cast<double>(*publication.resetAfter));
    process_.command(command);
}

void UpdateServer::changeCertificate(double validFromSeconds, double validUntilSeconds) {
    // Offsets of -7200 and -3600, for example, give a certificate that expired an hour ago.
    process_.command(QJsonObject{{QStringLiteral("command"), QStringLiteral("certificate")},
                                 {QStringLiteral("valid_from"), validFromSeconds},
                                 {QStringLiteral("valid_until"), validUntilSeconds}});
}

void UpdateServer::release(const QByteArray& path) {
    process_.command(QJsonObject{{QStringLiteral("command"), QStringLiteral("release")},
                                 {QStringLiteral("path"), QString::fromLatin1(path)}});
}

QList<ReceivedRequest> UpdateServer::receivedRequests() {
    return process_.receivedRequests();
}

QByteArray infoPage(const QList<std::pair<QByteArray, QByteArray>>& fields) {
    QByteArray page = "<html>\r\n<head>\r\n<title>Tampileur</title>\r\n";
    // Names and values go in as they are, so a caller must escape a double quote, which would end
    // the attribute early.
    for (const auto& [name, value] : fields)
        page += "<META NAME=\"" + name + "\" CONTENT=\"" + value + "\">\r\n";
    page += "</head>\r\n<body>Mise a jour du Tampileur</body>\r\n</html>\r\n";
    return page;
}
