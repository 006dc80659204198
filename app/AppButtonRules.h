#pragma once

// The caption-bar button's arithmetic: its rectangle, its shades, the row colours of its
// gradient, its outline and the place of its caption. Plain C++, no windows involved, so that
// every rule can be checked on its own.
//
// Drawing conventions: a rectangle from (Left, Top) to (Right, Bottom) covers the pixels Left to
// Right - 1 and Top to Bottom - 1, and a line leaves out its end point.

#include <array>
#include <cstdint>

enum TAppButtonStyle { absAuto, absClassic, absXP, absVista };
enum TAppButtonState { absNormal, absHot, absDown };

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    TPoint TopLeft() const { return {Left, Top}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

struct Line {
    TPoint from;
    TPoint to;
    friend bool operator==(const Line&, const Line&) = default;
};

// A colour as the platform lays it out in 32 bits: red in the low byte, then green, then blue,
// and a palette byte on top.
struct TRGBP {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t Palette = 0;

    static TRGBP fromColor(std::uint32_t color);
    std::uint32_t Color() const;
    friend bool operator==(const TRGBP&, const TRGBP&) = default;
};

// Shades of one colour, indexed from -25 (darkest) to +25 (lightest); entry 0 is the colour.
class TRGBPArray {
public:
    static constexpr int kLow = -25;
    static constexpr int kHigh = 25;

    TRGBP& operator[](int index) { return entries_.at(index - kLow); }
    const TRGBP& operator[](int index) const { return entries_.at(index - kLow); }

private:
    std::array<TRGBP, kHigh - kLow + 1> entries_{};
};

// Entry i is `base` with 2 * i added to red, green and blue, each clamped to 0..255, palette
// byte 0.
TRGBPArray makeShades(TRGBP base);

// The style that paints the button: the one asked for, or the detected one for absAuto.
TAppButtonStyle effectiveStyle(TAppButtonStyle asked, TAppButtonStyle detected);

// What the button's rectangle is measured against: fx and fy, the width and height of the main
// window's frame border, and c, the height of its caption bar.
struct FrameMetrics {
    int fx = 0;
    int fy = 0;
    int c = 0;
    friend bool operator==(const FrameMetrics&, const FrameMetrics&) = default;
};

// Where the button hangs: the point its rectangle is relative to (screen coordinates), the
// frame it is measured against, and whether that point is the client area's corner rather
// than the frame's.
struct ButtonAnchor {
    TPoint origin;
    FrameMetrics metrics;
    bool inClientArea = false;
    friend bool operator==(const ButtonAnchor&, const ButtonAnchor&) = default;
};

// The anchor for a main window with the given outer rectangle (frame included) and client
// rectangle, both in screen coordinates. A frame with a caption bar (its top thicker than its
// bottom) anchors the button at the frame's top-left corner; without one the button sits at the
// client area's top-left corner and takes `fallbackCaption` as the caption height.
ButtonAnchor anchorOf(const TRect& outer, const TRect& client, int fallbackCaption);

// 0.9 * value, to the nearest integer, halves to even.
int nineTenthsRounded(int value);

// The caption's text width plus 24, at least 75.
int appButtonWidth(int textWidth);

// The button's rectangle relative to the anchor. `detected` is the style detected from the
// system. When `maximised`, `screenTopOffset` is the distance from the anchor to the top of the
// screen area the window fills (its sign ignored), and the button starts at that top.
TRect appButtonRect(TAppButtonStyle detected, const FrameMetrics& metrics, int textWidth,
                    bool maximised, int screenTopOffset);

// The palette entry of gradient row y of a themed button h pixels high: from +25 at the top to
// -25 at the bottom when normal, to -9 when hot, and the other way round when down.
int gradientEntry(int y, int h, TAppButtonState state);

// The outline of a Vista-style button w by h, ten points to be filled by the winding rule.
std::array<TPoint, 10> vistaRegionPoints(int w, int h);

// The strokes that round off a Vista-style button's bottom corners.
std::array<Line, 4> vistaCornerStrokes(int w, int h);

// The caption's top-left corner: centred, one pixel right and down when the button is down.
TPoint captionOrigin(int w, int h, int textWidth, int textHeight, TAppButtonState state);

// Colour values: a negative one names a system colour by the index in its low byte (the
// desktop's button shadow is 0xFF000010); any other carries red, green and blue itself.
bool isSystemColor(std::int32_t color);
int systemColorIndex(std::int32_t color);
