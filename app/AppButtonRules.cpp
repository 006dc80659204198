/*
 * Holds the button's geometry and shading as pure functions that share no state, so each result
 * depends on its arguments alone. anchorOf reduces two window rectangles to an origin and frame
 * metrics, which appButtonRect turns into a rectangle relative to that origin. For the face,
 * makeShades builds a table of 51 shades and gradientEntry picks an index into it for each pixel
 * row.
 */
#include "app/AppButtonRules.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::uint8_t clampedChannel(int value) {
    // Clamping comes before the narrowing cast: 270 becomes 255, where the cast alone would wrap
    // it to 14.
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// Integer division rounding down, also for negative numerators.
int floorDiv(int numerator, int denominator) {
    // Division in C++ truncates toward zero and the remainder takes the numerator's sign, so -9 /
    // 10 gives 0 with remainder -9, corrected here to -1. This holds for positive denominators
    // only.
    const int quotient = numerator / denominator;
    return (numerator % denominator < 0) ? quotient - 1 : quotient;
}

} // namespace

TRGBP TRGBP::fromColor(std::uint32_t color) {
    return {static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
            static_cast<std::uint8_t>((color >> 16) & 0xFF),
            static_cast<std::uint8_t>((color >> 24) & 0xFF)};
}

std::uint32_t TRGBP::Color() const {
    return std::uint32_t{R} | (std::uint32_t{G} << 8) | (std::uint32_t{B} << 16) |
           (std::uint32_t{Palette} << 24);
}

TRGBPArray makeShades(TRGBP base) {
    TRGBPArray shades;
    for (int i = TRGBPArray::kLow; i <= TRGBPArray::kHigh; ++i)
        shades[i] = {clampedChannel(base.R + 2 * i), clampedChannel(base.G + 2 * i),
                     clampedChannel(base.B + 2 * i), 0};
    return shades;
}

TAppButtonStyle effectiveStyle(TAppButtonStyle asked, TAppButtonStyle detected) {
    return asked == absAuto ? detected : asked;
}

ButtonAnchor anchorOf(const TRect& outer, const TRect& client, int fallbackCaption) {
    const int left = client.Left - outer.Left;
    const int top = client.Top - outer.Top;
    const int bottom = outer.Bottom - client.Bottom;
    // The bottom border carries no caption, so its thickness serves as the frame height and the
    // excess at the top as the caption: top 31 and bottom 8 give fy 8 and c 23.
    if (top > bottom)
        return {outer.TopLeft(), {left, bottom, top - bottom}, false};
    return {client.TopLeft(), {0, 0, fallbackCaption}, true};
}

int nineTenthsRounded(int value) {
    const int tenths = 9 * value;
    int rounded = floorDiv(tenths, 10);
    const int remainder = tenths - 10 * rounded;
    // A remainder of 5 is an exact half and moves only an odd quotient up: 25 gives 22.5 and stays
    // 22, 35 gives 31.5 and becomes 32.
    if (remainder > 5 || (remainder == 5 && rounded % 2 != 0))
        ++rounded;
    return rounded;
}

int appButtonWidth(int textWidth) {
    return std::max(textWidth + 24, 75);
}

TRect appButtonRect(TAppButtonStyle detected, const FrameMetrics& metrics, int textWidth,
                    bool maximised, int screenTopOffset) {
    TRect rect;
    rect.Left = metrics.fx;
    rect.Right = metrics.fx + appButtonWidth(textWidth);
    if (detected == absClassic) {
        // Inside the caption bar, like the caption's own buttons.
        rect.Top = metrics.fy;
        rect.Bottom = metrics.fy + metrics.c - 1;
    } else {
        // A tab hanging from the window's top edge; on a maximised window it hangs from the
        // screen's top and loses the border's height.
        rect.Top = maximised ? std::abs(screenTopOffset) : 0;
        // With c 23 and fy 8, nine tenths of 31 rounds to 28, the height of the tab; maximised, it
        // is 28 - 8 = 20.
        rect.Bottom =
            rect.Top + nineTenthsRounded(metrics.c + metrics.fy) - (maximised ? metrics.fy : 0);
    }
    // A frame too thin for a button gives an empty one rather than a negative height.
    rect.Bottom = std::max(rect.Bottom, rect.Top);
    return rect;
}

int gradientEntry(int y, int h, TAppButtonState state) {
    // Hot shortens the span to 50 - 16 = 34, so k runs from -25 to 9. Rows must stay within 0 to h
    // - 1, or the index leaves the shade table.
    const int span = state == absHot ? 50 - 50 / 3 : 50;
    // A button one pixel high has a single row, the top one.
    const int k = (y * span) / std::max(h - 1, 1) - 25;
    return state == absDown ? k : -k;
}

std::array<TPoint, 10> vistaRegionPoints(int w, int h) {
    return {{{0, 0},
             {w, 0},
             {w, h - 5},
             {w - 2, h - 1},
             {w - 1, h - 2},
             {w - 5, h},
             {4, h},
             {3, h - 1},
             {1, h - 2},
             {0, h - 4}}};
}

std::array<Line, 4> vistaCornerStrokes(int w, int h) {
    // End points are left out, so the strokes mirror each other: three pixels down column 1 and
    // two beside them, then three along the bottom right and two up column w - 2.
    return {{{{1, h - 4}, {1, h - 1}},
             {{2, h - 2}, {4, h - 2}},
             {{w - 4, h - 2}, {w - 1, h - 2}},
             {{w - 2, h - 3}, {w - 2, h - 5}}}};
}

TPoint captionOrigin(int w, int h, int textWidth, int textHeight, TAppButtonState state) {
    const int shift = state == absDown ? 1 : 0;
    return {(w - textWidth) / 2 + shift, (h - textHeight) / 2 + shift};
}

bool isSystemColor(std::int32_t color) {
    return color < 0;
}

int systemColorIndex(std::int32_t color) {
    return color & 0xFF;
}
