#include "platform/SystemCharsets.h"

// Qt here is built with ICU: a charset it does not know is not known to the system either.
std::optional<QString> decodeWithSystemCharset(const QByteArray&, const QByteArray&) {
    return std::nullopt;
}
