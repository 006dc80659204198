/*
 * Checks the geometry, shading and colour rules of a caption button as plain functions: numbers go
 * in, numbers come out, and no window is needed. Most tests are tables whose rows sit on both
 * sides of a rounding, clamping or minimum boundary, with a label that names the failing row. The
 * stream operators make those failures readable.
 */
#include "app/AppButtonRules.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// This and the next two operators stand outside the unnamed namespace so that googletest finds
// them by argument-dependent lookup; without them it would print raw bytes.
std::ostream& operator<<(std::ostream& out, const TRect& r) {
    return out << "(" << r.Left << ", " << r.Top << ")-(" << r.Right << ", " << r.Bottom << ")";
}

std::ostream& operator<<(std::ostream& out, const TPoint& p) {
    return out << "(" << p.X << ", " << p.Y << ")";
}

std::ostream& operator<<(std::ostream& out, const TRGBP& c) {
    // The conversion to int makes a byte-sized channel print as a number and not as a character.
    return out << "rgb(" << int{c.R} << ", " << int{c.G} << ", " << int{c.B} << ") palette "
               << int{c.Palette};
}

namespace {

// 51 + 24 = 75 just meets the minimum and 52 + 24 = 76 is the first width above it. A text of 40
// would give 64 and is raised to 75.
TEST(AppButtonWidth, IsTheTextWidthPlus24ButAtLeast75) {
    const struct {
        int textWidth;
        int width;
    } cases[] = {{0, 75}, {40, 75}, {51, 75}, {52, 76}, {100, 124}};
    for (const auto& c : cases)
        EXPECT_EQ(appButtonWidth(c.textWidth), c.width) << "text width " << c.textWidth;
}

// Exact halves arise at odd multiples of 5: 0.9 x 5 = 4.5 goes to 4, while 0.9 x 15 = 13.5 goes to
// 14. The negative rows mirror this, which adding a half and truncating would not do.
TEST(NineTenthsRounded, RoundsToTheNearestAndHalvesToEven) {
    const struct {
        int value;
        int rounded;
    } cases[] = {{0, 0},   {5, 4},   {15, 14}, {25, 22}, {35, 32},
                 {24, 22}, {26, 23}, {29, 26}, {-5, -4}, {-15, -14}};
    for (const auto& c : cases)
        EXPECT_EQ(nineTenthsRounded(c.value), c.rounded) << "0.9 x " << c.value;
}

// In the rows below, the metrics are the side border, the top border and the caption height, in
// that order. The expected rectangle is left, top, right, bottom, not width and height.
struct RectCase {
    const char* name;
    TAppButtonStyle detected;
    FrameMetrics metrics;
    int textWidth;
    bool maximised;
    int screenTopOffset;
    TRect expected;
};

class AppButtonRectTest : public testing::TestWithParam<RectCase> {};

TEST_P(AppButtonRectTest, FollowsTheFrame) {
    const RectCase& c = GetParam();
    EXPECT_EQ(appButtonRect(c.detected, c.metrics, c.textWidth, c.maximised, c.screenTopOffset),
              c.expected);
}

// The left edge is the side border and the width follows the text rule: 60 + 24 = 84, so
// WideCaption ends at 4 + 84 = 88. The classic style starts below the top border and is one less
// than the caption high: from 4 to 4 + 18 - 1 = 21. When maximised, the themed height loses the
// top border even with an offset of 0: 28 - 8 = 20.
INSTANTIATE_TEST_SUITE_P(
    Rects, AppButtonRectTest,
    testing::Values(
        // 0.9 x (18 + 4) = 19.8
        RectCase{"ThemedHangsFromTheTopEdge", absVista, {4, 4, 18}, 40, false, 0, {4, 0, 79, 20}},
        RectCase{"WideCaption", absVista, {4, 4, 18}, 60, false, 0, {4, 0, 88, 20}},
        RectCase{"XPLikeVista", absXP, {4, 4, 18}, 40, false, 0, {4, 0, 79, 20}},
        // 0.9 x 25 = 22.5 and 0.9 x 35 = 31.5
        RectCase{"HalfDown", absVista, {3, 4, 21}, 40, false, 0, {3, 0, 78, 22}},
        RectCase{"HalfUp", absVista, {3, 4, 31}, 40, false, 0, {3, 0, 78, 32}},
        RectCase{
            "OffsetIgnoredUnlessMaximised", absVista, {4, 4, 18}, 40, false, 8, {4, 0, 79, 20}},
        // Top border 8 pixels above the screen: starts at the screen's top, 0.9 x 31 = 27.9
        // rounded, less the border, high.
        RectCase{"MaximisedStartsAtScreenTop", absVista, {8, 8, 23}, 40, true, 8, {8, 8, 83, 28}},
        RectCase{"MaximisedOffsetSignIgnored", absVista, {8, 8, 23}, 40, true, -8, {8, 8, 83, 28}},
        RectCase{"MaximisedFrameOnScreen", absVista, {8, 8, 23}, 40, true, 0, {8, 0, 83, 20}},
        RectCase{
            "ClassicInsideTheCaptionBar", absClassic, {4, 4, 18}, 40, false, 0, {4, 4, 79, 21}},
        RectCase{"ClassicMaximisedAlike", absClassic, {4, 4, 18}, 40, true, 8, {4, 4, 79, 21}},
        // 0.9 x 8 = 7.2, minus 8: no room left.
        RectCase{
            "FrameTooThinGivesAnEmptyButton", absVista, {0, 8, 0}, 40, true, 0, {0, 0, 75, 0}}),
    [](const testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

// The expected anchor holds the origin, the frame metrics and whether the button goes into the
// client area.
struct AnchorCase {
    const char* name;
    TRect outer;
    TRect client;
    ButtonAnchor expected;
};

class AnchorTest : public testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorTest, ReadsTheFrame) {
    // The 19 is the caption height to fall back on; it turns up in the expected metrics only where
    // the frame has no caption of its own.
    EXPECT_EQ(anchorOf(GetParam().outer, GetParam().client, 19), GetParam().expected);
}

// The top border is taken to be as thick as the side one and the rest is caption. In SizingBorder
// the side is 0 - (-8) = 8 and the top is 23 - (-8) = 31, which leaves 31 - 8 = 23. In
// BorderWithoutCaption both are 2, so nothing is left, and the origin moves to the client area's
// corner.
INSTANTIATE_TEST_SUITE_P(
    Frames, AnchorTest,
    testing::Values(
        AnchorCase{"ThinBorderTallTitle",
                   {100, 100, 622, 447},
                   {101, 121, 621, 446},
                   {{100, 100}, {1, 1, 20}, false}},
        AnchorCase{
            "SizingBorder", {-8, -8, 656, 519}, {0, 23, 648, 511}, {{-8, -8}, {8, 8, 23}, false}},
        AnchorCase{"NoFrame", {50, 60, 450, 360}, {50, 60, 450, 360}, {{50, 60}, {0, 0, 19}, true}},
        // A border all round but no caption bar: the button goes into the client area.
        AnchorCase{"BorderWithoutCaption",
                   {98, 98, 502, 402},
                   {100, 100, 500, 400},
                   {{100, 100}, {0, 0, 19}, true}}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

// 2589924 is 0x2784E4: the low byte 0xE4 is red 228, then 0x84 is green 132 and 0x27 is blue 39.
// The top byte goes to the palette field, and Color() has to restore all four.
TEST(TRGBP, LaysRedInTheLowByte) {
    EXPECT_EQ(TRGBP::fromColor(2589924), (TRGBP{228, 132, 39, 0}));
    EXPECT_EQ(TRGBP::fromColor(7621411), (TRGBP{35, 75, 116, 0}));
    EXPECT_EQ(TRGBP::fromColor(1918441), (TRGBP{233, 69, 29, 0}));
    EXPECT_EQ(TRGBP::fromColor(0x02112233), (TRGBP{0x33, 0x22, 0x11, 2}));
    EXPECT_EQ((TRGBP{0x33, 0x22, 0x11, 2}.Color()), 0x02112233u);
}

// Entry i adds 2 x i to each channel on its own. Red reaches 228 + 26 = 254 at 13 and is held at
// 255 from 14; blue falls to 39 - 38 = 1 at -19 and is held at 0 from -20. The base's palette
// value 7 must not carry over to the shades.
TEST(MakeShades, AddsTwicePerStepAndClamps) {
    const TRGBPArray shades = makeShades({228, 132, 39, 7});
    const struct {
        int index;
        TRGBP expected;
    } cases[] = {
        {0, {228, 132, 39, 0}},  {1, {230, 134, 41, 0}},  {13, {254, 158, 65, 0}},
        {14, {255, 160, 67, 0}}, {25, {255, 182, 89, 0}}, {-1, {226, 130, 37, 0}},
        {-19, {190, 94, 1, 0}},  {-20, {188, 92, 0, 0}},  {-25, {178, 82, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shades[c.index], c.expected) << "entry " << c.index;
}

TEST(MakeShades, SaturatesRed228FromEntry14Up) {
    const TRGBPArray shades = makeShades(TRGBP::fromColor(2589924));
    EXPECT_EQ(shades[13].R, 254);
    // 228 + 2 x 14 = 256 no longer fits a byte. Checking each entry up to the last shows that none
    // wraps round to a dark red.
    for (int i = 14; i <= 25; ++i)
        EXPECT_EQ(shades[i].R, 255) << "entry " << i;
}

struct GradientCase {
    int h;
    int y;
    TAppButtonState state;
    int entry;
};

void PrintTo(const GradientCase& c, std::ostream* out) {
    *out << "h " << c.h << " y " << c.y << " state " << c.state;
}

class GradientEntryTest : public testing::TestWithParam<GradientCase> {};

TEST_P(GradientEntryTest, PicksTheRowsShade) {
    // The row comes first in the call, while the table lists the height first; both are plain
    // ints, so a swap would still compile.
    EXPECT_EQ(gradientEntry(GetParam().y, GetParam().h, GetParam().state), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GradientEntryTest,
    testing::Values(
        // Normal: +25 at the top to -25 at the bottom; 10 x 50 div 19 = 26.
        GradientCase{20, 0, absNormal, 25}, GradientCase{20, 10, absNormal, -1},
        GradientCase{20, 19, absNormal, -25},
        // Hot: the span is 34, so the bottom row stops at -9; 10 x 34 div 19 = 17.
        GradientCase{20, 0, absHot, 25}, GradientCase{20, 10, absHot, 8},
        GradientCase{20, 19, absHot, -9},
        // Down: the normal gradient turned over.
        GradientCase{20, 0, absDown, -25}, GradientCase{20, 10, absDown, 1},
        GradientCase{20, 19, absDown, 25},
        // Two rows: top and bottom only. One row: no division by zero, the top's shade.
        GradientCase{2, 1, absNormal, -25}, GradientCase{2, 1, absHot, -9},
        GradientCase{1, 0, absNormal, 25}, GradientCase{1, 0, absDown, -25}));

// The entry serves as an index into the shades, so one outside kLow to kHigh would reach past the
// array.
TEST(GradientEntry, StaysInsideThePaletteForEveryHeight) {
    for (int h = 1; h <= 60; ++h) {
        for (int y = 0; y < h; ++y) {
            for (TAppButtonState state : {absNormal, absHot, absDown}) {
                const int entry = gradientEntry(y, h, state);
                // ASSERT ends the test at the first bad row, where EXPECT could report thousands.
                ASSERT_GE(entry, TRGBPArray::kLow) << "h " << h << " y " << y;
                ASSERT_LE(entry, TRGBPArray::kHigh) << "h " << h << " y " << y;
            }
        }
    }
}

// Arrays compare element by element, so the order of the points counts as much as their positions:
// (73, 19) comes before (74, 18).
TEST(VistaRegionPoints, RoundTheBottomCorners) {
    const std::array<TPoint, 10> expected{{{0, 0},
                                           {75, 0},
                                           {75, 15},
                                           {73, 19},
                                           {74, 18},
                                           {70, 20},
                                           {4, 20},
                                           {3, 19},
                                           {1, 18},
                                           {0, 16}}};
    EXPECT_EQ(vistaRegionPoints(75, 20), expected);
}

// The strokes stay within columns 0 to 74 and rows 0 to 19, the pixels of a 75 x 20 button,
// whereas the region's outline reaches 75 and 20. Each line's direction counts too: the last one
// runs upwards.
TEST(VistaCornerStrokes, RunAlongTheRoundedCorners) {
    const std::array<Line, 4> expected{
        {{{1, 16}, {1, 19}}, {{2, 18}, {4, 18}}, {{71, 18}, {74, 18}}, {{73, 17}, {73, 15}}}};
    EXPECT_EQ(vistaCornerStrokes(75, 20), expected);
}

// Half the spare room goes before the text: (75 - 40) div 2 = 17 and (20 - 16) div 2 = 2, with one
// more each way when down. In the tall-text row -5 div 2 must give -2; an arithmetic shift would
// give -3.
TEST(CaptionOrigin, CentresAndShiftsWhenDown) {
    const struct {
        int w, h, textWidth, textHeight;
        TAppButtonState state;
        TPoint origin;
    } cases[] = {
        {75, 20, 40, 16, absNormal, {17, 2}},
        {75, 20, 40, 16, absHot, {17, 2}},
        {75, 20, 40, 16, absDown, {18, 3}},
        {76, 21, 40, 16, absNormal, {18, 2}},
        // A text taller than the button: the division truncates toward zero.
        {75, 11, 40, 16, absNormal, {17, -2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(captionOrigin(c.w, c.h, c.textWidth, c.textHeight, c.state), c.origin)
            << c.w << " x " << c.h << " state " << c.state;
}

// The detected style counts only for absAuto; an explicit choice wins even where the system would
// draw another.
TEST(EffectiveStyle, IsTheDetectedOneOnlyForAuto) {
    EXPECT_EQ(effectiveStyle(absAuto, absVista), absVista);
    EXPECT_EQ(effectiveStyle(absAuto, absClassic), absClassic);
    EXPECT_EQ(effectiveStyle(absXP, absVista), absXP);
    EXPECT_EQ(effectiveStyle(absClassic, absVista), absClassic);
}

// Only the sign marks a system colour, so 0xFF000010 and 0x80000003 both qualify despite their
// different high bytes, and the low byte gives 16 and 3. Zero is not negative and stays an
// ordinary colour, black.
TEST(SystemColor, IsANegativeValueWithItsIndexInTheLowByte) {
    EXPECT_TRUE(isSystemColor(static_cast<std::int32_t>(0xFF000010)));
    EXPECT_EQ(systemColorIndex(static_cast<std::int32_t>(0xFF000010)), 16);
    EXPECT_TRUE(isSystemColor(static_cast<std::int32_t>(0x80000003)));
    EXPECT_EQ(systemColorIndex(static_cast<std::int32_t>(0x80000003)), 3);
    EXPECT_FALSE(isSystemColor(2589924));
    EXPECT_FALSE(isSystemColor(0));
}

} // namespace
