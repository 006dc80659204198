/*
 * Each painting test builds a button face with makeFace, has paintAppButton draw it into an
 * in-memory image through render, and reads back chosen pixels with expectPixel. Themed faces are
 * checked as entries of the face's shade table, so these tests show which entry lands where and
 * not what colour the entry holds. The caption is found by its pure white pixels, and the last
 * tests check the window region and the colour conversion directly. A QGuiApplication has to exist
 * first, because text drawing and the palette depend on it.
 */
#include "app/AppButtonPainter.h"

#include "app/AppButtonColors.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// The worked entries below depend on the height: 22 rows make the gradient's divisor 21. Another
// kH changes the row numbers and entries written out in the cases.
constexpr int kW = 100;
constexpr int kH = 22;
const QColor kShadow(100, 100, 100);
// Kept short of pure white, so the classic style's lit edges are not counted by captionBounds.
const QColor kHighlight(240, 240, 240);
// Fills the image before painting, so a pixel the painter skips shows up as magenta instead of
// passing for a button colour.
const QColor kUnpainted(255, 0, 255);

// Leaves sharpBorder and mainFormActive at their defaults, under which the themed tests expect the
// border in entry -25. Tests of the sharp border set both themselves.
AppButtonFace makeFace(TAppButtonStyle style, TAppButtonState state) {
    AppButtonFace face;
    face.width = kW;
    face.height = kH;
    face.style = style;
    face.state = state;
    face.colors = makeShades(TRGBP::fromColor(2589924));
    face.buttonShadow = kShadow;
    face.buttonHighlight = kHighlight;
    face.font = QFont(QStringLiteral("DejaVu Sans"), 10, QFont::Bold);
    // captionBounds looks for exactly this colour; another text colour would leave it nothing to
    // find.
    face.textColor = Qt::white;
    face.caption = QStringLiteral("Tampileur");
    return face;
}

QImage render(const AppButtonFace& face) {
    QImage image(face.width, face.height, QImage::Format_RGB32);
    image.fill(kUnpainted);
    QPainter painter(&image);
    paintAppButton(painter, face);
    return image;
}

// Entries are signed and centred on 0, the plain classic face; the border uses -25, so an entry is
// not an offset from the table's start.
QRgb shade(const AppButtonFace& face, int entry) {
    return toQColor(face.colors[entry]).rgb();
}

std::string describe(QRgb pixel) {
    return "rgb(" + std::to_string(qRed(pixel)) + ", " + std::to_string(qGreen(pixel)) + ", " +
           std::to_string(qBlue(pixel)) + ")";
}

// Compares one pixel, naming it and both colours when they differ.
void expectPixel(const QImage& image, int x, int y, QRgb expected) {
    // The mask drops the alpha byte, so only red, green and blue are compared. The point has to
    // lie inside the image, since QImage::pixel gives no meaningful colour outside it.
    const QRgb actual = image.pixel(x, y) & 0xFFFFFF;
    EXPECT_EQ(actual, expected & 0xFFFFFF)
        << "pixel (" << x << ", " << y << ") is " << describe(actual) << ", expected "
        << describe(expected);
}

// Column 2 lies left of the caption, so rows can be read there.
constexpr int kColumn = 2;

struct ThemedCase {
    // Becomes the end of the test's name, so it must be unique within the suite and made of
    // letters, digits or underscores.
    const char* name;
    TAppButtonState state;
    // Normal and hot faces run the gradient with the sign turned round: the formula gives -21 for
    // row 2 of a normal button, and the entry is 21. A pressed face takes -21 as it is.
    int row2Entry;  // third row from the top
    int row19Entry; // third row from the bottom
};

class ThemedFace : public testing::TestWithParam<ThemedCase> {};

TEST_P(ThemedFace, RunsItsGradientInsideADarkBorder) {
    const AppButtonFace face = makeFace(absVista, GetParam().state);
    const QImage image = render(face);
    expectPixel(image, kColumn, 2, shade(face, GetParam().row2Entry));
    expectPixel(image, kColumn, 19, shade(face, GetParam().row19Entry));
    // The one-pixel border on every side.
    expectPixel(image, kColumn, 0, shade(face, -25));
    expectPixel(image, kColumn, kH - 1, shade(face, -25));
    expectPixel(image, 0, 10, shade(face, -25));
    expectPixel(image, kW - 1, 10, shade(face, -25));
}

INSTANTIATE_TEST_SUITE_P(
    States, ThemedFace,
    testing::Values(
        // h = 22: row 2 is 2 x 50 div 21 - 25 = -21, row 19 is 19 x 50 div 21 - 25 = 20.
        ThemedCase{"Normal", absNormal, 21, -20},
        // Span 34: 2 x 34 div 21 - 25 = -22 and 19 x 34 div 21 - 25 = 5.
        ThemedCase{"Hot", absHot, 22, -5}, ThemedCase{"Down", absDown, -21, 20}),
    [](const testing::TestParamInfo<ThemedCase>& info) { return std::string(info.param.name); });

// A plain TEST can share this suite name because the parameterised cases are registered under
// States/ThemedFace.
TEST(ThemedFace, PressedGetsASecondDarkRing) {
    const AppButtonFace face = makeFace(absVista, absDown);
    const QImage image = render(face);
    // Without the ring, row 1 of a pressed button would follow the gradient: 50 div 21 - 25 = -23
    // instead of -25.
    for (const QPoint& inner :
         {QPoint(1, 10), QPoint(kW - 2, 10), QPoint(kColumn, 1), QPoint(kColumn, kH - 2)})
        expectPixel(image, inner.x(), inner.y(), shade(face, -25));
    // Row 2 is back on the gradient, so the ring is one pixel thick.
    expectPixel(image, kColumn, 2, shade(face, -21));

    const AppButtonFace normal = makeFace(absVista, absNormal);
    // Row 1 of the normal button: 50 div 21 - 25 = -23.
    expectPixel(render(normal), kColumn, 1, shade(normal, 23));
}

TEST(ThemedFace, VistaStrokesRoundTheBottomCornersInTheBorderColour) {
    AppButtonFace face = makeFace(absVista, absNormal);
    face.sharpBorder = true;
    face.mainFormActive = true;
    const QImage image = render(face);
    const QRgb sharp = qRgb(64, 64, 64);
    expectPixel(image, kColumn, 0, sharp);
    // (1, h-4)->(1, h-1), (2, h-2)->(4, h-2), (w-4, h-2)->(w-1, h-2), (w-2, h-3)->(w-2, h-5)
    for (const QPoint& stroke : {QPoint(1, 18), QPoint(1, 20), QPoint(2, 20), QPoint(3, 20),
                                 QPoint(96, 20), QPoint(98, 20), QPoint(98, 18), QPoint(98, 19)})
        expectPixel(image, stroke.x(), stroke.y(), sharp);
    // End points are left out.
    expectPixel(image, 4, 20, shade(face, gradientEntry(20, kH, absNormal)));
    // One row above the first stroke's start. By the gradient formula row 17 is 17 x 50 div 21 -
    // 25 = 15, turned round to -15.
    expectPixel(image, 1, 17, shade(face, gradientEntry(17, kH, absNormal)));
}

TEST(ThemedFace, XPHasSquareCorners) {
    AppButtonFace face = makeFace(absXP, absNormal);
    face.sharpBorder = true;
    face.mainFormActive = true;
    const QImage image = render(face);
    // The same pixel belongs to a corner stroke in the Vista style; here the gradient runs through
    // it.
    expectPixel(image, 1, 19, shade(face, gradientEntry(19, kH, absNormal)));
    expectPixel(image, kW - 2, 18, shade(face, gradientEntry(18, kH, absNormal)));
}

TEST(ThemedFace, SharpBorderOnlyWhileTheMainWindowIsActive) {
    AppButtonFace face = makeFace(absVista, absNormal);
    face.sharpBorder = true;
    face.mainFormActive = false;
    const QImage image = render(face);
    expectPixel(image, kColumn, 0, shade(face, -25));
    // The corner stroke is still drawn, but follows the border back to entry -25.
    expectPixel(image, 1, 19, shade(face, -25));
}

// Pressing swaps outline and lit, which makes the raised button look sunken, and darkens the face
// from entry 0 to -12.
struct ClassicCase {
    const char* name;
    TAppButtonState state;
    int faceEntry;
    QColor outline;
    QColor lit;
};

class ClassicFace : public testing::TestWithParam<ClassicCase> {};

TEST_P(ClassicFace, IsAFlatButtonWithThreeDimensionalEdges) {
    const AppButtonFace face = makeFace(absClassic, GetParam().state);
    const QImage image = render(face);
    expectPixel(image, kColumn, 10, shade(face, GetParam().faceEntry));
    // Lit edges: the left one and the top one.
    expectPixel(image, 0, 10, GetParam().lit.rgb());
    // The two edges meet in this corner and the lit one wins; in the top right corner the outline
    // does.
    expectPixel(image, 0, kH - 1, GetParam().lit.rgb());
    expectPixel(image, kColumn, 0, GetParam().lit.rgb());
    // The outline shows right and at the bottom, and at the top row's last pixel.
    expectPixel(image, kW - 1, 10, GetParam().outline.rgb());
    expectPixel(image, kColumn, kH - 1, GetParam().outline.rgb());
    expectPixel(image, kW - 1, 0, GetParam().outline.rgb());
}

INSTANTIATE_TEST_SUITE_P(States, ClassicFace,
                         testing::Values(ClassicCase{"Normal", absNormal, 0, kShadow, kHighlight},
                                         ClassicCase{"Hot", absHot, 12, kShadow, kHighlight},
                                         ClassicCase{"Down", absDown, -12, kHighlight, kShadow}),
                         [](const testing::TestParamInfo<ClassicCase>& info) {
                             return std::string(info.param.name);
                         });

// The smallest rectangle holding the pure white pixels of the caption.
QRect captionBounds(const QImage& image) {
    // Starts as a null rectangle, which takes on the first white pixel's square when united with
    // it and stays empty if there is none. Blended pixels at the letters' edges do not count.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

TEST(Caption, IsCentredAndMovesOnePixelRightAndDownWhenPressed) {
    for (TAppButtonStyle style : {absVista, absClassic}) {
        SCOPED_TRACE(style);
        const AppButtonFace normal = makeFace(style, absNormal);
        const QRect up = captionBounds(render(normal));
        const QRect down = captionBounds(render(makeFace(style, absDown)));
        ASSERT_FALSE(up.isEmpty());
        // The backgrounds differ between the two states, but only white pixels are measured, so
        // the shift is the caption's alone.
        EXPECT_EQ(down, up.translated(1, 1));
        // The tolerances leave room for the letters' shapes: ascenders and descenders keep the
        // inked area from being centred exactly.
        EXPECT_NEAR(up.center().x(), kW / 2, 2);
        EXPECT_NEAR(up.center().y(), kH / 2, 3);
    }
}

TEST(Caption, IsOmittedWhenEmpty) {
    AppButtonFace face = makeFace(absVista, absNormal);
    face.caption.clear();
    EXPECT_TRUE(captionBounds(render(face)).isEmpty());
}

TEST(TinyButtons, PaintTheirRowsWithoutDividingByZero) {
    // Height 1 would make the gradient's divisor, height less one, zero; height 2 is the smallest
    // with a usable one.
    for (int h : {1, 2}) {
        AppButtonFace face = makeFace(absVista, absDown);
        face.height = h;
        face.caption.clear();
        // Pressed: the top row is entry -25 whatever the height.
        expectPixel(render(face), kColumn, 0, shade(face, -25));
    }
}

TEST(TinyButtons, AnEmptyOneLeavesEveryPixelAlone) {
    AppButtonFace face = makeFace(absVista, absDown);
    face.height = 0;
    // render would make an image of height 0, which cannot be painted on, so the empty face is
    // drawn on an image with two rows of its own.
    QImage image(kW, 2, QImage::Format_RGB32);
    image.fill(kUnpainted);
    QPainter painter(&image);
    paintAppButton(painter, face);
    painter.end();
    EXPECT_EQ(captionBounds(image), QRect());
    expectPixel(image, kColumn, 0, kUnpainted.rgb());
    expectPixel(image, 0, 1, kUnpainted.rgb());
}

TEST(Region, RoundsTheBottomCornersOfVistaOnly) {
    // At 100 x 22 the bottom row loses at least columns 0, 1, 98 and 99 and the row above it
    // column 0, while (4, 21) and (0, 17) stay.
    const QRegion vista = appButtonRegion(absVista, kW, kH);
    for (const QPoint& inside : {QPoint(0, 0), QPoint(kW - 1, 0), QPoint(50, kH - 1),
                                 QPoint(4, kH - 1), QPoint(0, kH - 5), QPoint(kW - 1, kH - 6)})
        EXPECT_TRUE(vista.contains(inside)) << inside.x() << ", " << inside.y();
    for (const QPoint& outside : {QPoint(0, kH - 1), QPoint(kW - 1, kH - 1), QPoint(1, kH - 1),
                                  QPoint(kW - 2, kH - 1), QPoint(0, kH - 2)})
        EXPECT_FALSE(vista.contains(outside)) << outside.x() << ", " << outside.y();
    EXPECT_EQ(appButtonRegion(absXP, kW, kH), QRegion(0, 0, kW, kH));
    EXPECT_EQ(appButtonRegion(absClassic, kW, kH), QRegion(0, 0, kW, kH));
}

TEST(Colors, PlainValuesCarryRedInTheLowByteAndSystemOnesComeFromThePalette) {
    // 7621411 is 0x744B23: red 0x23 = 35, green 0x4B = 75, blue 0x74 = 116.
    EXPECT_EQ(toQColor(std::int32_t{7621411}).rgb(), qRgb(35, 75, 116));
    EXPECT_EQ(toQColor(kSharpBorderColor).rgb(), qRgb(64, 64, 64));
    // Read from the running application, so the comparison holds under whatever palette it has.
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(toQColor(clBtnShadow).rgb(), palette.color(QPalette::Active, QPalette::Dark).rgb());
    EXPECT_EQ(toQColor(clBtnHighlight).rgb(),
              palette.color(QPalette::Active, QPalette::Light).rgb());
    EXPECT_EQ(toQColor(clInactiveCaption).rgb(),
              palette.color(QPalette::Disabled, QPalette::Highlight).rgb());
    // Index 25 names no colour, nor does anything past the last index.
    EXPECT_EQ(colorToRgb(static_cast<std::int32_t>(0xFF000019)), (TRGBP{}));
    // The top byte 0xFF marks a system colour and the low byte is its index, here 255. An unknown
    // index gives a default TRGBP.
    EXPECT_EQ(colorToRgb(static_cast<std::int32_t>(0xFF0000FF)), (TRGBP{}));
}

} // namespace
