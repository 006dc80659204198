#pragma once

#include "app/AppButtonRules.h"

#include <QColor>
#include <cstdint>

// Colour values as the platform writes them (blue in the high byte, red in the low one, and
// negative values for the desktop's system colours), turned into what Qt paints with.

// The desktop colours the button uses, as system colour values.
inline constexpr std::int32_t clInactiveCaption = static_cast<std::int32_t>(0xFF000003);
inline constexpr std::int32_t clBtnShadow = static_cast<std::int32_t>(0xFF000010);
inline constexpr std::int32_t clBtnHighlight = static_cast<std::int32_t>(0xFF000014);

// The colour as plain red, green and blue (palette byte 0). A system colour is looked up in
// the application's palette; an index the desktop does not know gives black.
TRGBP colorToRgb(std::int32_t color);

QColor toQColor(TRGBP color);
QColor toQColor(std::int32_t color);
