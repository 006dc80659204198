// The ticket format test on any text (UTF-16 code units from the input's byte pairs): never
// fails, and only an 18-character text can pass.

#include "validation/workflow/TicketFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString text;
    for (std::size_t offset = 0; offset + 1 < size; offset += 2)
        text.append(QChar(static_cast<char16_t>(data[offset] | (data[offset + 1] << 8))));
    if (IsValidTicket(text) && text.size() != 18)
        std::abort();
    return 0;
}
