#include "ForegroundWindow.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(ForceForegroundWindow, RestoresAMinimisedWindowAndActivatesIt) {
    QWidget other;
    other.show();
    other.activateWindow();
    QWidget window;
    window.showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(window.isMinimized());

    ForceForegroundWindow(&window);
    QApplication::processEvents();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(ForceForegroundWindow(&window));
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

TEST(ForceForegroundWindow, ShowsAWindowHiddenInTheNotificationArea) {
    QWidget window;
    window.show();
    QApplication::processEvents();
    window.hide();
    QApplication::processEvents();

    // Its activation on a real window manager: desktop_validator_test.
    ForceForegroundWindow(&window);
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

} // namespace
