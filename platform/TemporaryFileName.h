#pragma once

#include <string_view>

// The names of the temporary files that AtomicFile writes beside a file before they take its
// name: "<name>.XXXXXX.tmp", the six X letters and digits chosen at random. Shared by every
// system's version, so that each one's cleanup recognises the same leftovers.
namespace TemporaryFileName {

inline constexpr std::string_view kRandomPart = "XXXXXX";
inline constexpr std::string_view kSuffix = ".tmp";

// Whether `entry` (a name in the folder, without the folder) is named as a temporary file of
// the file named `target`.
bool isTemporaryNameOf(std::string_view entry, std::string_view target);

} // namespace TemporaryFileName
