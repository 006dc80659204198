// A serial scanner's bytes as a barcode: one character per byte, the first dropped, no CR or LF
// left.

#include "capture/rules/SerialBarcode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString barcode = TrimSerialBarcode(text);
    if (barcode.size() >= text.size() && !text.isEmpty())
        std::abort();
    if (barcode.contains(QLatin1Char('\r')) || barcode.contains(QLatin1Char('\n')))
        std::abort();
    return 0;
}
