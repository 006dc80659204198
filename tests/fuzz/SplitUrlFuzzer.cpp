// An address from the information page split into host and path: never fails, and the host
// and path come from the address.

#include "updater/engine/UpdateRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString address =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SplitAddress split = SplitURL(address);
    if (split.host.size() + split.path.size() > address.size())
        std::abort();
    (void)isPlainHost(split.host);
    return 0;
}
