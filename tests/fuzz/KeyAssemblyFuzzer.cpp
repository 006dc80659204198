// A keyboard-style scanner's key events, three bytes each: flags (bit 0 released, bit 1 prefixed,
// bit 2 the consumer clears the buffer first) and the key's character in two bytes. Whatever
// comes, the index and the text stay inside the buffer.

#include "capture/rules/BarcodeAssembly.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BarcodeAssembly assembly;
    for (std::size_t offset = 0; offset + 3 <= size; offset += 3) {
        const std::uint8_t flags = data[offset];
        if ((flags & 4) != 0)
            assembly.clear();
        const auto character = static_cast<char16_t>(data[offset + 1] | (data[offset + 2] << 8));
        const BarcodeAssembly::Step step =
            assembly.keyEvent((flags & 1) != 0, (flags & 2) != 0, character);
        if (assembly.index() < 0 || assembly.index() >= BarcodeAssembly::kCells)
            std::abort();
        if (step == BarcodeAssembly::Step::Completed &&
            assembly.text().size() >= BarcodeAssembly::kCells)
            std::abort();
    }
    return 0;
}
