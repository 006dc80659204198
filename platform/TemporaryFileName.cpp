#include "platform/TemporaryFileName.h"

namespace {

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool TemporaryFileName::isTemporaryNameOf(std::string_view entry, std::string_view target) {
    if (entry.size() != target.size() + 1 + kRandomPart.size() + kSuffix.size() ||
        !entry.starts_with(target) || entry[target.size()] != '.' || !entry.ends_with(kSuffix))
        return false;
    const std::string_view random = entry.substr(target.size() + 1, kRandomPart.size());
    for (const char c : random) {
        if (!isLetterOrDigit(c))
            return false;
    }
    return true;
}
