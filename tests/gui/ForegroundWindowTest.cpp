/*
 * Checks that ForceForegroundWindow brings back a minimised or hidden window, and that isInFront
 * holds for a window that is shown and is active itself or through its dialog. Each test builds
 * its own windows and lets the event loop deliver their state changes before it looks at them.
 */
#include "capture/window/ForegroundWindow.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ForceForegroundWindow, RestoresAMinimisedWindowAndActivatesIt) {
    QWidget other;
    other.show();
    other.activateWindow();
    QWidget window;
    window.showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(window.isMinimized());

    // The result of this first call is left unchecked; the call that must return true comes after
    // the events have run and the window is back.
    ForceForegroundWindow(&window);
    QApplication::processEvents();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(ForceForegroundWindow(&window));
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

// Whether a scanner's key finds the window already in front, with nothing to ask of the window
// system.
enum class Active { Window, ItsDialog, AnotherWindow };
struct FrontCase {
    const char* name;
    // The window to activate first; `minimised` then minimises the window under test, and
    // `inFront` is the answer expected after both.
    Active active;
    bool minimised;
    bool inFront;
};

class InFront : public testing::TestWithParam<FrontCase> {};

TEST_P(InFront, OnlyWhenShownAndActiveItselfOrThroughItsDialog) {
    QWidget window;
    window.show();
    // Declared after its parent, so it is destroyed first and takes itself off the parent's list
    // of children. The other way round the parent would delete a stack object.
    QDialog dialog(&window);
    QWidget other;
    QWidget* active = &window;
    if (GetParam().active == Active::ItsDialog) {
        dialog.show();
        active = &dialog;
    } else if (GetParam().active == Active::AnotherWindow) {
        other.show();
        active = &other;
    }
    active->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == active; }));
    // Minimised only after it became active, so the case differs from "Active" in this one step.
    if (GetParam().minimised) {
        window.showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }));
    }
    EXPECT_EQ(isInFront(&window), GetParam().inFront);
    // Holds for every row, including those that were in front a moment ago.
    window.hide();
    EXPECT_FALSE(isInFront(&window));
}

INSTANTIATE_TEST_SUITE_P(
    States, InFront,
    testing::Values(FrontCase{"Active", Active::Window, false, true},
                    // A validation's progress dialog, the help or about window.
                    FrontCase{"ItsDialogActive", Active::ItsDialog, false, true},
                    FrontCase{"AnotherWindowActive", Active::AnotherWindow, false, false},
                    FrontCase{"Minimised", Active::Window, true, false}),
    [](const testing::TestParamInfo<FrontCase>& info) { return std::string(info.param.name); });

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
