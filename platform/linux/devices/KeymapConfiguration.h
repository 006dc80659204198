#pragma once

#include "platform/linux/devices/KeyboardLayout.h"

#include <QByteArray>
#include <optional>

// The system's keyboard configuration, /etc/default/keyboard: shell-style assignments of
// XKBMODEL, XKBLAYOUT, XKBVARIANT and XKBOPTIONS, values optionally quoted, "#" comments.
namespace KeymapConfiguration {

inline constexpr const char* kSystemFile = "/etc/default/keyboard";

// The names the text configures; nothing when it names no layout.
std::optional<KeymapNames> parse(const QByteArray& text);

} // namespace KeymapConfiguration
