#include "app/AppButtonColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>
#include <optional>

namespace {

struct PaletteEntry {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The application palette's nearest match for each system colour index. The desktop has no
// caption colours here: a window's highlight stands for the active caption and the greyed
// highlight of a disabled window for the inactive one.
constexpr std::array<std::optional<PaletteEntry>, 31> kSystemColors{{
    PaletteEntry{QPalette::Active, QPalette::Mid},               // scroll bar
    PaletteEntry{QPalette::Active, QPalette::Dark},              // desktop
    PaletteEntry{QPalette::Active, QPalette::Highlight},         // active caption
    PaletteEntry{QPalette::Disabled, QPalette::Highlight},       // inactive caption
    PaletteEntry{QPalette::Active, QPalette::Window},            // menu
    PaletteEntry{QPalette::Active, QPalette::Base},              // window
    PaletteEntry{QPalette::Active, QPalette::Shadow},            // window frame
    PaletteEntry{QPalette::Active, QPalette::WindowText},        // menu text
    PaletteEntry{QPalette::Active, QPalette::WindowText},        // window text
    PaletteEntry{QPalette::Active, QPalette::HighlightedText},   // caption text
    PaletteEntry{QPalette::Active, QPalette::Button},            // active border
    PaletteEntry{QPalette::Active, QPalette::Button},            // inactive border
    PaletteEntry{QPalette::Active, QPalette::Mid},               // application workspace
    PaletteEntry{QPalette::Active, QPalette::Highlight},         // highlight
    PaletteEntry{QPalette::Active, QPalette::HighlightedText},   // highlighted text
    PaletteEntry{QPalette::Active, QPalette::Button},            // button face
    PaletteEntry{QPalette::Active, QPalette::Dark},              // button shadow
    PaletteEntry{QPalette::Disabled, QPalette::WindowText},      // grey text
    PaletteEntry{QPalette::Active, QPalette::ButtonText},        // button text
    PaletteEntry{QPalette::Disabled, QPalette::HighlightedText}, // inactive caption text
    PaletteEntry{QPalette::Active, QPalette::Light},             // button highlight
    PaletteEntry{QPalette::Active, QPalette::Shadow},            // 3-D dark shadow
    PaletteEntry{QPalette::Active, QPalette::Midlight},          // 3-D light
    PaletteEntry{QPalette::Active, QPalette::ToolTipText},       // tooltip text
    PaletteEntry{QPalette::Active, QPalette::ToolTipBase},       // tooltip background
    std::nullopt,                                                // unused index
    PaletteEntry{QPalette::Active, QPalette::Link},              // hot-tracked item
    PaletteEntry{QPalette::Active, QPalette::Highlight},         // active caption gradient
    PaletteEntry{QPalette::Disabled, QPalette::Highlight},       // inactive caption gradient
    PaletteEntry{QPalette::Active, QPalette::Highlight},         // menu highlight
    PaletteEntry{QPalette::Active, QPalette::Window},            // menu bar
}};

TRGBP fromQColor(const QColor& color) {
    return {static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
            static_cast<std::uint8_t>(color.blue()), 0};
}

} // namespace

TRGBP colorToRgb(std::int32_t color) {
    if (!isSystemColor(color)) {
        TRGBP plain = TRGBP::fromColor(static_cast<std::uint32_t>(color));
        plain.Palette = 0;
        return plain;
    }
    const auto index = static_cast<std::size_t>(systemColorIndex(color));
    if (index >= kSystemColors.size() || !kSystemColors[index])
        return {};
    const PaletteEntry& entry = *kSystemColors[index];
    return fromQColor(QGuiApplication::palette().color(entry.group, entry.role));
}

QColor toQColor(TRGBP color) {
    return QColor(color.R, color.G, color.B);
}

QColor toQColor(std::int32_t color) {
    return toQColor(colorToRgb(color));
}
