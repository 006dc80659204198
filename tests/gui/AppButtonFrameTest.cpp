// The button over a real window manager's frame: run on X with Openbox
// (with_window_manager.sh), where the main window gets a caption bar.
#include "app/AppButtonRules.h"
#include "app/uAppButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtCore/qtestsupport_core.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <utility>

void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}

namespace {

constexpr int kWait = 30000;

bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kWait);
}

// Acts as the user does, through the X server: xdotool <arguments>.
void xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << "xdotool failed";
}

// Asks again until the condition holds: a window manager busy with an earlier change of the
// window may pass over a request.
bool repeat(const std::function<void()>& request, const std::function<bool()>& condition) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < kWait) {
        request();
        if (QTest::qWaitFor(condition, 2000))
            return true;
    }
    return false;
}

void movePointerTo(const QPoint& screenPoint) {
    xdotool({QStringLiteral("mousemove"), QString::number(screenPoint.x()),
             QString::number(screenPoint.y())});
}

struct Bench {
    QWidget main;
    TAppButton* button = nullptr;
};

Bench* gBench = nullptr;

class BenchEnvironment : public testing::Environment {
public:
    void SetUp() override {
        gBench = new Bench;
        gBench->main.setWindowTitle(QStringLiteral("Tampileur"));
        gBench->main.setGeometry(100, 100, 460, 280);
        gBench->button = new TAppButton(&gBench->main);
        gBench->button->setCaption(QStringLiteral("Tampileur"));
        gBench->button->setColor(7621411);
    }
    void TearDown() override {
        delete gBench;
        gBench = nullptr;
    }
};

[[maybe_unused]] testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new BenchEnvironment);

class AppButtonFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        main.showNormal();
        ASSERT_TRUE(waitFor([&] { return !main.isMaximized() && FrameKnown(); }))
            << "no frame from the window manager";
    }

    // The frame as the window system has it now.
    QRect Frame() const { return main.windowHandle()->frameGeometry(); }
    QRect Client() const { return main.windowHandle()->geometry(); }
    bool FrameKnown() const { return Frame().top() < Client().top(); }

    // Where the button belongs now: over the frame's top-left corner, inside the left border,
    // 0.9 of the frame's top (caption bar and border) high; when maximised, from the top of
    // the screen, less the border.
    QRect expected() const {
        const QRect frame = Frame();
        const QRect client = Client();
        const int left = client.left() - frame.left();
        const int top = client.top() - frame.top();
        const int bottom = frame.bottom() - client.bottom();
        const int width = window->width();
        if (!main.isMaximized())
            return {frame.left() + left, frame.top(), width, nineTenthsRounded(top)};
        const int screenTop = main.screen()->availableGeometry().top();
        return {frame.left() + left, screenTop, width, nineTenthsRounded(top) - bottom};
    }

    bool InPlace() const { return window->isVisible() && window->geometry() == expected(); }

    // Once the button is in place, rests the pointer on it and waits for it to turn hot.
    void pointAtTheButton() {
        ASSERT_TRUE(waitFor([&] { return InPlace(); }));
        movePointerTo(window->mapToGlobal(QPoint(12, window->height() / 2)));
        ASSERT_TRUE(waitFor([&] { return button->State() == absHot; }));
    }

    QWidget& main = gBench->main;
    TAppButton* button = gBench->button;
    QWidget* window = gBench->button->Handle();
};

TEST_F(AppButtonFrameTest, HangsFromTheFramesTopLeftCornerWithoutTakingTheFocus) {
    EXPECT_TRUE(waitFor([&] { return InPlace(); }))
        << testing::PrintToString(window->geometry()) << " instead of "
        << testing::PrintToString(expected());
    main.activateWindow();
    EXPECT_TRUE(waitFor([&] { return main.isActiveWindow(); }));
    QTest::qWait(200);
    EXPECT_TRUE(main.isActiveWindow());
}

TEST_F(AppButtonFrameTest, FollowsTheMainWindowAsItMoves) {
    for (const QPoint& to : {QPoint(300, 200), QPoint(40, 260), QPoint(220, 60)}) {
        main.move(to);
        EXPECT_TRUE(waitFor([&] { return main.pos() == to && InPlace(); }))
            << "main window at " << main.x() << ", " << main.y() << "; button at "
            << testing::PrintToString(window->geometry()) << " instead of "
            << testing::PrintToString(expected());
    }
}

// Window managers change a frame on their own, after the change that called for it (a
// maximised window losing its borders); X tells the client only through the frame's property.
TEST_F(AppButtonFrameTest, FollowsAFrameChangedWithoutAnEventForTheMainWindow) {
    ASSERT_TRUE(waitFor([&] { return InPlace(); }));
    const QRect frame = Frame();
    const QRect client = Client();
    const auto setExtents = [&](int top) {
        const QString extents = QStringLiteral("%1, %2, %3, %4")
                                    .arg(client.left() - frame.left())
                                    .arg(frame.right() - client.right())
                                    .arg(top)
                                    .arg(frame.bottom() - client.bottom());
        ASSERT_EQ(QProcess::execute(QStringLiteral("xprop"),
                                    {QStringLiteral("-id"), QString::number(main.winId()),
                                     QStringLiteral("-f"), QStringLiteral("_NET_FRAME_EXTENTS"),
                                     QStringLiteral("32c"), QStringLiteral("-set"),
                                     QStringLiteral("_NET_FRAME_EXTENTS"), extents}),
                  0);
    };
    const int top = client.top() - frame.top();
    setExtents(top + 10);
    EXPECT_TRUE(waitFor([&] { return Frame().top() == frame.top() - 10 && InPlace(); }))
        << testing::PrintToString(window->geometry()) << " instead of "
        << testing::PrintToString(expected());
    setExtents(top);
    EXPECT_TRUE(waitFor([&] { return Frame() == frame && InPlace(); }));
}

TEST_F(AppButtonFrameTest, StartsAtTheTopOfTheScreenWhenMaximised) {
    main.showMaximized();
    EXPECT_TRUE(waitFor([&] { return main.isMaximized() && InPlace(); }))
        << testing::PrintToString(window->geometry()) << " instead of "
        << testing::PrintToString(expected());
    EXPECT_EQ(window->y(), main.screen()->availableGeometry().top());
    main.showNormal();
    EXPECT_TRUE(waitFor([&] { return !main.isMaximized() && InPlace(); }));
}

TEST_F(AppButtonFrameTest, HidesWithTheMinimisedMainWindowAndComesBackWithIt) {
    ASSERT_TRUE(waitFor([&] { return InPlace(); }));
    const QString mainWindowId = QString::number(main.winId());
    EXPECT_TRUE(repeat(
        [&] {
            xdotool({QStringLiteral("windowminimize"), mainWindowId});
        },
        [&] { return main.isMinimized() && !window->isVisible(); }));
    xdotool({QStringLiteral("windowactivate"), mainWindowId});
    EXPECT_TRUE(waitFor([&] { return !main.isMinimized() && InPlace(); }));
    // Shown by the window manager, not only in Qt's eyes: the pointer finds it.
    movePointerTo(window->mapToGlobal(QPoint(10, window->height() / 2)));
    EXPECT_TRUE(waitFor([&] { return button->State() == absHot; }));
    movePointerTo(main.geometry().center());
    EXPECT_TRUE(waitFor([&] { return button->State() == absNormal; }));
}

TEST_F(AppButtonFrameTest, TurnsHotUnderThePointer) {
    ASSERT_TRUE(waitFor([&] { return InPlace(); }));
    movePointerTo(window->mapToGlobal(QPoint(10, window->height() / 2)));
    EXPECT_TRUE(waitFor([&] { return button->State() == absHot; }));
    movePointerTo(main.geometry().center());
    EXPECT_TRUE(waitFor([&] { return button->State() == absNormal; }));
}

TEST_F(AppButtonFrameTest, ClickDropsTheMenuDownBelowTheButton) {
    QMenu menu;
    menu.addAction(QStringLiteral("&Aide"));
    button->setDropDownMenu(&menu);
    std::optional<QPoint> poppedAt;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            poppedAt = popup->pos();
            popup->close();
        }
    });
    poll.start();
    ASSERT_NO_FATAL_FAILURE(pointAtTheButton());
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitFor([&] { return poppedAt.has_value(); }));
    EXPECT_EQ(poppedAt, window->mapToGlobal(QPoint(0, window->height())));
    EXPECT_TRUE(waitFor([&] { return button->State() != absDown; }));
    button->setDropDownMenu(nullptr);
    movePointerTo(main.geometry().center());
}

TEST_F(AppButtonFrameTest, ASecondClickWithoutLeavingOpensNoMenu) {
    QMenu menu;
    menu.addAction(QStringLiteral("&Aide"));
    button->setDropDownMenu(&menu);
    int clicks = 0;
    button->setOnClick([&](QObject*) { ++clicks; });
    // The menu runs its own event loop: it is watched from a timer, which runs there too.
    int menus = 0;
    bool menuOpen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (std::exchange(menuOpen, popup != nullptr) || popup == nullptr)
            return;
        if (++menus == 1)
            // Closed from the keyboard: the pointer stays where it was, over the button.
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        else
            popup->close();
    });
    poll.start();
    ASSERT_NO_FATAL_FAILURE(pointAtTheButton());

    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor([&] { return clicks == 1 && button->State() == absNormal; }));
    ASSERT_EQ(menus, 1);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitFor([&] { return clicks == 2 && button->State() == absNormal; }));
    EXPECT_EQ(menus, 1) << "the menu opened again";
    button->setOnClick(nullptr);
    button->setDropDownMenu(nullptr);
    movePointerTo(main.geometry().center());
}

} // namespace
