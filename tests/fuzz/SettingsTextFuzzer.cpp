// The settings file's text: any bytes give values or a SettingsTextError, nothing else.

#include "common/SettingsText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        parseSettingsText(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const SettingsTextError&) {
    }
    return 0;
}
