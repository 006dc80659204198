/*
 * Drives one TAppButton on a real main window and checks its size, place, mask, painted pixels,
 * states, menu and visibility. BenchEnvironment builds the shared windows and the button before
 * the first test and records the button's first property values; AppButtonTest::SetUp then puts
 * button and window back into a known state and waits until they have settled. Mouse input goes
 * straight to the button's window and is handled before the helper returns, whereas what the
 * window system does (showing, moving, activating) arrives later and has to be awaited with
 * waitFor.
 */
#include "app/AppButtonColors.h"
#include "app/AppButtonPainter.h"
#include "app/uAppButton.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QtCore/qtestsupport_core.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Milliseconds. qWaitFor returns as soon as its condition holds, so the full time is spent only on
// a failing wait.
constexpr int kWait = 20000;
const QRect kMainGeometry(200, 150, 400, 300);

// One button per process: the whole run shares one main window, its menu and its button.
struct Bench {
    QWidget main;
    QMenu menu;
    QWidget other; // a second window, to take the activation away from the main window
    TAppButton* button = nullptr;
    // What the button held right after construction.
    QString caption;
    QFont font;
    // From here on each field starts at a value that StartsWithItsDefaults does not expect
    // (absClassic against absAuto, absDown against absNormal), so a property that BenchEnvironment
    // forgets to copy fails there instead of passing by chance.
    std::int32_t fontColor = 0;
    std::int32_t color = 0;
    TAppButtonStyle style = absClassic;
    TAppButtonState state = absDown;
    bool visible = false, showFocus = false, optimizeUpdates = false, sharpBorder = true;
};

Bench* gBench = nullptr;

class BenchEnvironment : public testing::Environment {
public:
    // Widgets need a QApplication, which does not exist yet while globals are initialised.
    // googletest calls this from RUN_ALL_TESTS, so the windows can be built here but not in a
    // static Bench.
    void SetUp() override {
        gBench = new Bench;
        Bench& b = *gBench;
        b.main.setWindowTitle(QStringLiteral("Fenêtre principale"));
        b.main.setGeometry(kMainGeometry);
        b.menu.addAction(QStringLiteral("&Aide"));
        b.other.setWindowTitle(QStringLiteral("Autre"));
        b.other.setGeometry(650, 150, 100, 100);
        // The title has to be set before this: the button's first caption is expected to be the
        // main window's title. The values below are copied at once, before a test's SetUp calls
        // any setter.
        b.button = new TAppButton(&b.main);
        b.caption = b.button->Caption();
        b.font = b.button->Font();
        b.fontColor = b.button->fontColor();
        b.color = b.button->Color();
        b.style = b.button->Style();
        b.state = b.button->State();
        b.visible = b.button->Visible();
        b.showFocus = b.button->ShowFocus();
        b.optimizeUpdates = b.button->OptimizeUpdates();
        b.sharpBorder = b.button->SharpBorder();
    }
    void TearDown() override {
        delete gBench;
        gBench = nullptr;
    }
};

// Registered during static initialisation, as googletest must know an environment before
// RUN_ALL_TESTS starts. googletest owns the object and deletes it.
[[maybe_unused]] testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new BenchEnvironment);

bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kWait);
}

// sendEvent runs the handler before it returns and leaves the event with the caller, so a stack
// object will do and the new state can be checked on the next line. Posting would need a heap
// event and a turn of the event loop.
void sendMouse(QWidget* window, QEvent::Type type, Qt::MouseButton button) {
    const QPoint local(5, 5);
    QMouseEvent event(type, local, window->mapToGlobal(local), button,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

void moveOver(QWidget* window) {
    sendMouse(window, QEvent::MouseMove, Qt::NoButton);
}

// The release goes out only once the press handler has returned. If the press opens a menu that
// blocks, that is after the menu has closed, so wrap such a press in menuPoppedUpBy.
void press(QWidget* window, Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(window, QEvent::MouseButtonPress, button);
    sendMouse(window, QEvent::MouseButtonRelease, button);
}

void leave(QWidget* window) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window, &leave);
}

// Runs `action` and closes any menu it pops up; gives the place of the menu, if one opened.
std::optional<QPoint> menuPoppedUpBy(const std::function<void()>& action) {
    std::optional<QPoint> poppedAt;
    // The timer can fire only while `action` itself runs an event loop, as QMenu::exec does. It
    // then notes the popup's place and closes it, which lets `action` return. Without the poll a
    // blocking menu would hang the test. A popup still open after `action` returns is not seen,
    // since the timer ends with this function.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            poppedAt = popup->pos();
            popup->close();
        }
    });
    poll.start();
    action();
    return poppedAt;
}

// The colour of a pixel of the button window as it paints itself now.
QRgb pixelOf(QWidget* window, int x, int y) {
    // grab() makes the widget paint itself into a pixmap, so the result does not depend on what is
    // on the screen. The mask drops the alpha byte: an opaque 0xFFRRGGBB becomes 0x00RRGGBB, the
    // form the expected colours are reduced to as well.
    return window->grab().toImage().pixel(x, y) & 0xFFFFFF;
}

class AppButtonTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(gBench, nullptr);
        // Comes first because the last test's handler may hold references to that test's local
        // variables, which are gone by now. The calls below could otherwise run into it.
        button->setOnClick({});
        button->setDropDownMenu(&bench.menu);
        button->setStyle(absAuto);
        button->setSharpBorder(false);
        button->setShowFocus(true);
        button->setOptimizeUpdates(true);
        button->setColor(2589924);
        button->setCaption(QStringLiteral("Tampileur"));
        button->setVisible(true);
        main.showNormal();
        main.setGeometry(kMainGeometry);
        main.activateWindow();
        // Takes back a hot state left by the test before; the last assertion of SetUp relies on
        // it.
        leave(window);
        // The window system answers in its own time, so each result is awaited. A fatal failure
        // here makes googletest skip the test body, which would otherwise run on an unsettled
        // window.
        ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
        ASSERT_TRUE(waitFor([&] { return main.isActiveWindow(); }));
        ASSERT_TRUE(waitFor([&] { return window->pos() == ExpectedTopLeft(); }));
        ASSERT_EQ(button->State(), absNormal);
    }

    // Inside the client area: this platform's frame has no caption bar.
    QPoint ExpectedTopLeft() const { return main.geometry().topLeft(); }

    int titleBarHeight() const {
        return main.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &main);
    }

    int textWidthOf(const QString& caption) const {
        return QFontMetrics(button->Font()).horizontalAdvance(caption);
    }

    Bench& bench = *gBench;
    QWidget& main = gBench->main;
    TAppButton* button = gBench->button;
    QWidget* window = gBench->button->Handle();
};

TEST_F(AppButtonTest, StartsWithItsDefaults) {
    EXPECT_EQ(bench.caption, QStringLiteral("Fenêtre principale"));
    EXPECT_EQ(bench.font.pointSize(), 10);
    EXPECT_EQ(bench.font.weight(), QFont::Bold);
    EXPECT_EQ(bench.fontColor, 0xFFFFFF);
    EXPECT_EQ(bench.color, 2589924);
    EXPECT_EQ(bench.style, absAuto);
    EXPECT_EQ(bench.state, absNormal);
    EXPECT_TRUE(bench.visible);
    EXPECT_TRUE(bench.showFocus);
    EXPECT_TRUE(bench.optimizeUpdates);
    EXPECT_FALSE(bench.sharpBorder);
    // The style property keeps absAuto as it is; OSStyle() tells which look that stands for here.
    // ShapeFollowsTheStyle relies on the same pair when it expects the absVista region under
    // absAuto.
    EXPECT_EQ(TAppButton::OSStyle(), absVista);
}

TEST_F(AppButtonTest, WritesInTahomaElseInTheBuiltInFont) {
    // Which branch runs depends on the fonts of the machine. The installed family is looked up in
    // any letter case, but the button's own family name must be in capitals.
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive)) {
        EXPECT_EQ(bench.font.family(), QStringLiteral("TAHOMA"));
        return;
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/appbutton/fonts/DejaVuSans-Bold.ttf")));
    EXPECT_EQ(bench.font.family(), QStringLiteral("DejaVu Sans"));
}

TEST_F(AppButtonTest, HangsAtTheClientAreasCornerWhenTheFrameHasNoCaptionBar) {
    const QRect expected(ExpectedTopLeft(),
                         QSize(appButtonWidth(textWidthOf(QStringLiteral("Tampileur"))),
                               nineTenthsRounded(titleBarHeight())));
    EXPECT_EQ(window->geometry(), expected);
    EXPECT_EQ(button->ClientRect().TopLeft(), (TPoint{0, 0}));
    // A top-level window that still has the main window as its parent. Being top-level, its pos()
    // is in screen coordinates, which is why it can be compared with main.geometry().
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), &main);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(AppButtonTest, FollowsTheMainWindowAsItMovesAndResizes) {
    // Starting from 400 x 300 at (200, 150), the steps are a move, a move with a resize, a resize
    // in place, and a move again.
    for (const QRect& geometry : {QRect(320, 240, 400, 300), QRect(50, 60, 500, 200),
                                  QRect(50, 60, 300, 350), QRect(400, 100, 300, 350)}) {
        main.setGeometry(geometry);
        EXPECT_TRUE(waitFor([&] { return window->pos() == ExpectedTopLeft(); }))
            << "main window at " << geometry.x() << ", " << geometry.y() << "; button at "
            << window->x() << ", " << window->y();
    }
}

TEST_F(AppButtonTest, WidthFollowsTheCaption) {
    const struct {
        QString caption;
    } cases[] = {{QString()},
                 {QStringLiteral("Tampileur")},
                 {QStringLiteral("T")},
                 {QStringLiteral("Le Tampileur des parkings")}};
    for (const auto& c : cases) {
        button->setCaption(c.caption);
        const int textWidth = textWidthOf(c.caption);
        // The width is the text plus 24, but at least 75. The two rules meet at 51, since 51 + 24
        // = 75: a text of 52 gives 76, and the empty caption gives 75.
        EXPECT_EQ(window->width(), textWidth <= 51 ? 75 : textWidth + 24)
            << c.caption.toStdString();
        EXPECT_EQ(window->windowTitle(), c.caption);
    }
}

TEST_F(AppButtonTest, ShapeFollowsTheStyle) {
    const int w = window->width();
    const int h = window->height();
    // SetUp chose absAuto, so the first shape is the absVista one; the other two styles fill the
    // whole rectangle. The mask is expected to change within setStyle, without a wait.
    EXPECT_EQ(window->mask(), appButtonRegion(absVista, w, h));
    button->setStyle(absXP);
    EXPECT_EQ(window->mask(), QRegion(0, 0, w, h));
    button->setStyle(absClassic);
    EXPECT_EQ(window->mask(), QRegion(0, 0, w, h));
}

TEST_F(AppButtonTest, IsHotWhileTheMouseIsOver) {
    moveOver(window);
    EXPECT_EQ(button->State(), absHot);
    moveOver(window);
    EXPECT_EQ(button->State(), absHot);
    leave(window);
    EXPECT_EQ(button->State(), absNormal);
    // Entering alone, without a move after it.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), window->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(window, &enter);
    EXPECT_EQ(button->State(), absHot);
}

TEST_F(AppButtonTest, PaintsItsStateAndThePaletteOfTheMainWindowsFocus) {
    const TRGBPArray active = makeShades(TRGBP::fromColor(2589924));
    const TRGBPArray inactive = makeShades(colorToRgb(clInactiveCaption));
    const int h = window->height();
    const int row = 2;
    // Repeats the painter's choice for one row: gradientEntry picks the index for this height and
    // state, and the palette supplies the colour. One pixel thus tells both the state and the
    // palette in use.
    const auto shade = [&](const TRGBPArray& shades, TAppButtonState state) {
        return toQColor(shades[gradientEntry(row, h, state)]).rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(pixelOf(window, 2, row), shade(active, absNormal));
    moveOver(window);
    EXPECT_EQ(pixelOf(window, 2, row), shade(active, absHot));
    leave(window);

    bench.other.show();
    bench.other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return bench.other.isActiveWindow(); }));
    EXPECT_EQ(pixelOf(window, 2, row), shade(inactive, absNormal));
    // The other window is still active here, so only the setting can bring back the active shades.
    button->setShowFocus(false);
    EXPECT_EQ(pixelOf(window, 2, row), shade(active, absNormal));
    bench.other.hide();
}

TEST_F(AppButtonTest, RebuildsTheInactivePaletteWhenTheDesktopColoursChange) {
    const QPalette original = QApplication::palette();
    QPalette changed = original;
    changed.setColor(QPalette::Disabled, QPalette::Highlight, QColor(10, 120, 60));
    QApplication::setPalette(changed);
    bench.other.show();
    bench.other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return bench.other.isActiveWindow(); }));
    const TRGBPArray inactive = makeShades({10, 120, 60, 0});
    const QRgb expected = toQColor(inactive[gradientEntry(2, window->height(), absNormal)]).rgb();
    // Each poll paints the button again, so the wait ends once the new palette has reached it. An
    // EXPECT lets the test go on to restore the palette, which belongs to the whole process.
    EXPECT_TRUE(waitFor([&] { return pixelOf(window, 2, 2) == (expected & 0xFFFFFF); }));
    QApplication::setPalette(original);
    bench.other.hide();
}

TEST_F(AppButtonTest, LeftPressWhenHotClicksAndDropsTheMenuDownBelowTheButton) {
    int clicks = 0;
    std::optional<TAppButtonState> stateDuringClick;
    QObject* sender = nullptr;
    button->setOnClick([&](QObject* Sender) {
        ++clicks;
        sender = Sender;
        stateDuringClick = button->State();
    });
    moveOver(window);
    const std::optional<QPoint> menuAt = menuPoppedUpBy([&] { press(window); });
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, button);
    EXPECT_EQ(stateDuringClick, absDown);
    ASSERT_TRUE(menuAt.has_value());
    // The button covers rows 0 to height - 1, so y = height is the first row below it.
    EXPECT_EQ(*menuAt, window->mapToGlobal(QPoint(0, window->height())));
    EXPECT_EQ(button->State(), absNormal);
}

TEST_F(AppButtonTest, SecondClickWithoutLeavingOpensNoMenu) {
    int clicks = 0;
    button->setOnClick([&](QObject*) { ++clicks; });
    moveOver(window);
    EXPECT_TRUE(menuPoppedUpBy([&] { press(window); }).has_value());
    // The mouse has not left since the first click, so this move does not arm the menu again. The
    // second press still reaches OnClick but opens nothing.
    moveOver(window);
    EXPECT_FALSE(menuPoppedUpBy([&] { press(window); }).has_value());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(button->State(), absNormal);

    // Leaving and coming back makes it hot again.
    leave(window);
    moveOver(window);
    EXPECT_TRUE(menuPoppedUpBy([&] { press(window); }).has_value());
    EXPECT_EQ(clicks, 3);
}

TEST_F(AppButtonTest, ClickWithoutAMenuOnlyCallsOnClick) {
    int clicks = 0;
    button->setOnClick([&](QObject*) { ++clicks; });
    button->setDropDownMenu(nullptr);
    moveOver(window);
    EXPECT_FALSE(menuPoppedUpBy([&] { press(window); }).has_value());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->State(), absNormal);
}

TEST_F(AppButtonTest, LeavingWhilePressedKeepsItDown) {
    std::optional<TAppButtonState> afterLeave;
    button->setOnClick([&](QObject*) {
        leave(window);
        afterLeave = button->State();
    });
    moveOver(window);
    // The place of the menu does not matter here; the wrapper is needed to close the menu that
    // SetUp attached.
    menuPoppedUpBy([&] { press(window); });
    EXPECT_EQ(afterLeave, absDown);
    EXPECT_EQ(button->State(), absNormal);
}

TEST_F(AppButtonTest, LeftPressShowsTheMainWindowFirst) {
    std::optional<bool> mainShownDuringClick;
    button->setOnClick([&](QObject*) { mainShownDuringClick = main.isVisible(); });
    main.hide();
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    // Pressed without a move first, so the button is not hot and no menu opens; a bare press() is
    // enough. A handler that never ran would leave the optional empty and fail the comparison with
    // true.
    press(window);
    EXPECT_EQ(mainShownDuringClick, true);
    EXPECT_TRUE(waitFor([&] { return window->isVisible(); }));
}

TEST_F(AppButtonTest, RightOrMiddlePressOnlyShowsTheMainWindow) {
    for (Qt::MouseButton pressed : {Qt::RightButton, Qt::MiddleButton}) {
        int clicks = 0;
        button->setOnClick([&](QObject*) { ++clicks; });
        main.hide();
        ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
        moveOver(window);
        EXPECT_FALSE(menuPoppedUpBy([&] { press(window, pressed); }).has_value());
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(button->State(), absHot);
        leave(window);
    }
}

TEST_F(AppButtonTest, IsOnScreenWithTheMainWindowOnly) {
    main.hide();
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
    main.show();
    EXPECT_TRUE(waitFor([&] { return window->isVisible(); }));
    main.showMinimized();
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
    main.showNormal();
    EXPECT_TRUE(waitFor([&] { return window->isVisible(); }));
}

TEST_F(AppButtonTest, RestoringGivesTheMainWindowTheFocus) {
    main.showMinimized();
    bench.other.show();
    bench.other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return bench.other.isActiveWindow(); }));
    main.showNormal();
    EXPECT_TRUE(waitFor([&] { return main.isActiveWindow() && window->isVisible(); }));
    bench.other.hide();
}

TEST_F(AppButtonTest, VisibleHidesAndShowsIt) {
    button->setVisible(false);
    EXPECT_FALSE(window->isVisible());
    // A hidden button stays hidden when the main window comes back.
    main.hide();
    main.showNormal();
    // There is no event to wait for when nothing should happen, so the loop simply runs for a
    // while to give a wrong show its chance.
    QTest::qWait(50);
    EXPECT_FALSE(window->isVisible());
    button->setVisible(true);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AppButtonTest, PlacesItsWindowOnlyWhenSomethingChanged) {
    // A window moved behind the button's back stays where it is while nothing changes for the
    // button; without the optimisation every refresh puts it back.
    window->move(window->pos() + QPoint(7, 0));
    const QPoint displaced = window->pos();
    // SetUp left the border setting at false, so this call and the one further down both change
    // the value and make the button refresh, while its proper place stays the same.
    button->setSharpBorder(true);
    EXPECT_EQ(window->pos(), displaced);
    button->setOptimizeUpdates(false);
    button->setSharpBorder(false);
    EXPECT_EQ(window->pos(), ExpectedTopLeft());
}

} // namespace
