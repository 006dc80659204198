#include "validation/service/FormUrlEncoding.h"

namespace {

bool isUnreserved(char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

} // namespace

QByteArray formUrlEncode(const QString& value) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    QByteArray encoded;
    for (const char byte : value.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        if (isUnreserved(byte)) {
            encoded.append(byte);
        } else if (byte == ' ') {
            encoded.append('+');
        } else {
            encoded.append('%');
            encoded.append(kHexDigits[code >> 4]);
            encoded.append(kHexDigits[code & 0x0F]);
        }
    }
    return encoded;
}

QByteArray buildQuery(const std::vector<QueryParameter>& parameters) {
    QByteArray query;
    for (const QueryParameter& parameter : parameters) {
        if (!query.isEmpty())
            query.append('&');
        query.append(parameter.name).append('=').append(formUrlEncode(parameter.value));
    }
    return query;
}
