#pragma once

#include <QByteArray>
#include <QString>

// The charset named by a Content-Type header value ("text/html; charset=ISO-8859-1"), without
// quotes; empty when it names none.
QByteArray charsetOf(const QByteArray& contentType);

// An answer body as text: decoded with the charset its Content-Type names, as UTF-8 when it
// names none or one that is not known. A leading byte-order mark is dropped; malformed bytes
// become replacement characters.
QString decodeHttpBody(const QByteArray& body, const QByteArray& contentType);
