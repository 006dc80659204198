// The button where the program cannot place its own windows: run as a Wayland client
// (with_wayland_compositor.sh).
#include "app/AppButtonColors.h"
#include "app/AppButtonPainter.h"
#include "app/AppButtonRules.h"
#include "app/uAppButton.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QStyle>
#include <QWidget>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

namespace {

constexpr int kWait = 30000;

TEST(AppButtonOnWayland, SitsInsideTheClientAreasTopLeftCornerAndFollowsTheWindow) {
    ASSERT_TRUE(QGuiApplication::platformName().startsWith(QStringLiteral("wayland")));
    QWidget main;
    main.setWindowTitle(QStringLiteral("Tampileur"));
    main.resize(460, 280);
    auto* button = new TAppButton(&main);
    button->setCaption(QStringLiteral("Tampileur"));
    button->setColor(7621411);
    main.show();
    QWidget* window = button->Handle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, kWait));

    EXPECT_FALSE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), &main);
    const int titleBar = main.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &main);
    const QSize size(appButtonWidth(QFontMetrics(button->Font()).horizontalAdvance("Tampileur")),
                     nineTenthsRounded(titleBar));
    EXPECT_EQ(window->geometry(), QRect(QPoint(0, 0), size));
    EXPECT_EQ(window->mask(), appButtonRegion(absVista, size.width(), size.height()));

    // Drawn into the main window's client area, in the base colour's shades whatever the
    // compositor's focus: the third row is near the gradient's top.
    button->setShowFocus(false);
    const QImage client = main.grab().toImage();
    const TRGBP top =
        makeShades(TRGBP::fromColor(7621411))[gradientEntry(2, size.height(), absNormal)];
    EXPECT_EQ(client.pixel(2, 2) & 0xFFFFFF, toQColor(top).rgb() & 0xFFFFFF);

    main.resize(600, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.width() == 600; }, kWait));
    QTest::qWait(50);
    EXPECT_EQ(window->geometry(), QRect(QPoint(0, 0), size));
    EXPECT_TRUE(window->isVisible());
}

} // namespace
