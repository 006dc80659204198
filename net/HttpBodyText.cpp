/*
 * Decodes an answer body by trying Qt's converter for the named charset, then the system's, then
 * plain UTF-8.
 */
#include "net/HttpBodyText.h"

#include "platform/SystemCharsets.h"

#include <QList>
#include <QStringDecoder>

QByteArray charsetOf(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    // Part 0 is the media type, so a value without a semicolon skips the loop.
    for (qsizetype index = 1; index < parts.size(); ++index) {
        const QByteArray parameter = parts.at(index).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        // A lone quote passes both the start and the end test; the size check leaves it as it is.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

QString decodeHttpBody(const QByteArray& body, const QByteArray& contentType) {
    const QByteArray charset = charsetOf(contentType);
    // JSON is UTF-8 by definition; a charset nobody knows is more likely a server's slip than
    // a reason to throw the answer away.
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.constData());
    if (decoder.isValid())
        return decoder.decode(body);
    // The charset is not empty here, since an empty one chose UTF-8 above, which Qt always knows.
    if (std::optional<QString> text = decodeWithSystemCharset(body, charset))
        return *text;
    return QStringDecoder(QStringDecoder::Utf8).decode(body);
}
