// An answer of the validation web service: the first line of the input is the Content-Type, the
// rest the body. Reading never fails; the quota is an integer or InvalidQuotaError.

#include "validation/service/ServiceAnswer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray contentType = lineEnd < 0 ? QByteArray() : input.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? input : input.mid(lineEnd + 1);
    const ServiceAnswer answer = ServiceAnswer::read(body, contentType);
    (void)answer.compactText();
    try {
        (void)answer.quota();
    } catch (const InvalidQuotaError&) {
    }
    return 0;
}
