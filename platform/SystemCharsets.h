#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Text in a charset named as the Internet names them ("ISO-8859-15", "koi8-r"), decoded by the
// operating system's own converters, for the charsets that Qt's decoders do not know. Malformed
// bytes do not fail the decoding. No value when the system does not know the charset either
// (Linux: Qt's decoders are ICU's, which already know every charset the system has).
std::optional<QString> decodeWithSystemCharset(const QByteArray& bytes, const QByteArray& charset);
