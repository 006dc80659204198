#include "app/uAppButton.h"

#include "app/AppButtonColors.h"
#include "app/AppButtonPainter.h"
#include "app/EmbeddedFont.h"
#include "platform/window/WindowFrame.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// Set by the first button and never cleared: a process has one button in its whole life.
bool gButtonCreated = false;

constexpr std::int32_t kDefaultColor = 2589924;
constexpr std::int32_t clWhite = 0xFFFFFF;
constexpr int kNotPlacedYet = std::numeric_limits<int>::max();

// The caption font: "TAHOMA" where the desktop has it, else the free font built into the
// program, so that the caption looks the same on every machine.
QFont defaultFont() {
    QString family = QStringLiteral("TAHOMA");
    if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        const int id = addEmbeddedFont(QStringLiteral(":/appbutton/fonts/DejaVuSans-Bold.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            family = families.first();
    }
    return QFont(family, 10, QFont::Bold);
}

// Wayland leaves the placement of windows to the compositor alone.
bool programPlacesWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

TRect toTRect(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

} // namespace

// The button's window: hands every event to its button first, as a window procedure would.
class AppButtonWindow final : public QWidget {
public:
    AppButtonWindow(TAppButton& button, QWidget* owner, bool insideClient)
        : QWidget(owner, insideClient
                             ? Qt::Widget
                             : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                   Qt::NoDropShadowWindowHint)
        , button_(button) {
        setObjectName(QStringLiteral("TAppButton"));
        setWindowTitle(QStringLiteral("TAppButton"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Every pixel is painted, so nothing is erased first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        setCursor(Qt::ArrowCursor);
    }

protected:
    bool event(QEvent* event) override {
        return button_.windowEvent(event) || QWidget::event(event);
    }

private:
    TAppButton& button_;
};

TAppButton::TAppButton(QWidget* MainForm)
    : QObject(MainForm)
    , fontColor_(clWhite)
    , fMainForm(MainForm)
    , fLastX(kNotPlacedYet)
    , fLastY(kNotPlacedYet)
    , fLastW(kNotPlacedYet)
    , fLastH(kNotPlacedYet)
    , insideClient_(!programPlacesWindows()) {
    if (gButtonCreated)
        throw std::logic_error("TAppButton: Can't create a second Instance.");
    if (MainForm == nullptr)
        throw std::invalid_argument("TAppButton: no main window to attach to.");
    fCaption = MainForm->windowTitle();
    fFont = defaultFont();
    fOSStyle = OSStyle();
    fClientRect = computeRect();
    setColor(kDefaultColor);
    gButtonCreated = true;
    createButtonWindow();
    // A window manager may set the frame after the geometry change that called for it.
    frameChanges_ = watchFrameChanges(*MainForm, [this] { schedule(FollowGeometry); });
    MainForm->installEventFilter(this);
}

TAppButton::~TAppButton() {
    if (fMainForm)
        fMainForm->removeEventFilter(this);
    delete fHandle.data();
}

void TAppButton::createButtonWindow() {
    fHandle = new AppButtonWindow(*this, fMainForm, insideClient_);
    const TPoint origin = placeOfMainForm().anchor.origin;
    fHandle->setGeometry(origin.X + fClientRect.Left, origin.Y + fClientRect.Top,
                         fClientRect.Width(), fClientRect.Height());
    syncVisibility();
}

QWidget* TAppButton::Handle() const {
    return fHandle;
}

TAppButtonState TAppButton::State() const {
    return fState;
}

TRect TAppButton::ClientRect() const {
    return fClientRect;
}

bool TAppButton::OptimizeUpdates() const {
    return fOptimizeUpdates;
}

void TAppButton::setOptimizeUpdates(bool value) {
    fOptimizeUpdates = value;
}

QFont TAppButton::Font() const {
    return fFont;
}

void TAppButton::setFont(const QFont& value) {
    fFont = value;
    refresh();
}

std::int32_t TAppButton::fontColor() const {
    return fontColor_;
}

void TAppButton::setFontColor(std::int32_t value) {
    fontColor_ = value;
    refresh();
}

TAppButtonStyle TAppButton::Style() const {
    return fStyle;
}

void TAppButton::setStyle(TAppButtonStyle value) {
    fStyle = value;
    refresh();
}

std::int32_t TAppButton::Color() const {
    return static_cast<std::int32_t>(fColors[0].Color());
}

void TAppButton::setColor(std::int32_t value) {
    fColors = makeShades(colorToRgb(value));
    fColorsInactive = makeShades(colorToRgb(clInactiveCaption));
    refresh();
}

bool TAppButton::ShowFocus() const {
    return fShowFocus;
}

void TAppButton::setShowFocus(bool value) {
    fShowFocus = value;
    refresh();
}

bool TAppButton::SharpBorder() const {
    return fSharpBorder;
}

void TAppButton::setSharpBorder(bool value) {
    fSharpBorder = value;
    refresh();
}

QString TAppButton::Caption() const {
    return fCaption;
}

void TAppButton::setCaption(const QString& value) {
    fCaption = value;
    if (fHandle)
        fHandle->setWindowTitle(value);
    refresh();
}

bool TAppButton::Visible() const {
    return fVisible;
}

void TAppButton::setVisible(bool value) {
    fVisible = value;
    if (!fHandle || !fMainForm)
        return;
    syncVisibility();
    if (value && fMainForm->isVisible())
        fMainForm->activateWindow();
}

QMenu* TAppButton::DropDownMenu() const {
    return fDropDownMenu;
}

void TAppButton::setDropDownMenu(QMenu* value) {
    fDropDownMenu = value;
}

const TNotifyEvent& TAppButton::OnClick() const {
    return fOnClick;
}

void TAppButton::setOnClick(TNotifyEvent value) {
    fOnClick = std::move(value);
}

bool TAppButton::ClassicStyle() {
    // Themes are the rule on this desktop: only an application left without any widget style
    // draws the classic way.
    return QApplication::style() == nullptr;
}

TAppButtonStyle TAppButton::OSStyle() {
    return ClassicStyle() ? absClassic : absVista;
}

TAppButton::MainFormPlace TAppButton::placeOfMainForm() const {
    const int fallbackCaption =
        fMainForm->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, fMainForm);
    if (insideClient_)
        return {{{0, 0}, {0, 0, fallbackCaption}, true}, 0};
    // Read from the window system's window: the widget keeps the frame it saw at its last move
    // or resize, while a window manager may change the frame in between (a maximised window
    // often loses its borders).
    const QWindow* window = fMainForm->windowHandle();
    const QRect outer = window != nullptr ? visibleFrame(*window) : fMainForm->frameGeometry();
    const QRect client = window != nullptr ? window->geometry() : fMainForm->geometry();
    MainFormPlace where;
    where.anchor = anchorOf(toTRect(outer), toTRect(client), fallbackCaption);
    // Inside the client area the button keeps to the client's corner, maximised or not.
    const QScreen* screen = fMainForm->screen();
    if (!where.anchor.inClientArea && screen != nullptr)
        where.screenTopOffset = screen->availableGeometry().top() - where.anchor.origin.Y;
    return where;
}

TRect TAppButton::computeRect() const {
    const int textWidth = QFontMetrics(fFont).horizontalAdvance(fCaption);
    const MainFormPlace where = placeOfMainForm();
    return appButtonRect(fOSStyle, where.anchor.metrics, textWidth, fMainForm->isMaximized(),
                         where.screenTopOffset);
}

void TAppButton::place(bool repaint) {
    const TPoint origin = placeOfMainForm().anchor.origin;
    const int x = origin.X + fClientRect.Left;
    const int y = origin.Y + fClientRect.Top;
    const int w = fClientRect.Width();
    const int h = fClientRect.Height();
    if (fOptimizeUpdates && x == fLastX && y == fLastY && w == fLastW && h == fLastH)
        return;
    fHandle->setGeometry(x, y, w, h);
    if (repaint)
        fHandle->update();
    fLastX = x;
    fLastY = y;
    fLastW = w;
    fLastH = h;
}

void TAppButton::refresh() {
    if (!fHandle || !fMainForm)
        return;
    // Detected anew, so that a change of the desktop's style shows at the next refresh.
    fOSStyle = OSStyle();
    fClientRect = computeRect();
    fHandle->setMask(appButtonRegion(effectiveStyle(fStyle, fOSStyle), fClientRect.Width(),
                                     fClientRect.Height()));
    place(false);
    fHandle->update();
}

void TAppButton::paint() {
    const bool active = fMainForm->isActiveWindow();
    AppButtonFace face;
    face.width = fClientRect.Width();
    face.height = fClientRect.Height();
    face.style = effectiveStyle(fStyle, fOSStyle);
    face.state = fState;
    face.colors = (active || !fShowFocus) ? fColors : fColorsInactive;
    face.sharpBorder = fSharpBorder;
    face.mainFormActive = active;
    face.buttonShadow = toQColor(clBtnShadow);
    face.buttonHighlight = toQColor(clBtnHighlight);
    face.font = fFont;
    face.textColor = toQColor(fontColor_);
    face.caption = fCaption;
    QPainter painter(fHandle);
    paintAppButton(painter, face);
    fLastPainted = fClientRect.TopLeft();
}

bool TAppButton::windowEvent(QEvent* event) {
    if (!fMainForm)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        paint();
        return true;
    case QEvent::Enter: {
        // The menu took the pointer while it was open, so the button was told the pointer had
        // left; when the menu lets go, the button is told the pointer entered again although
        // it never moved. That entering leaves the button as the click left it, so that a
        // second click without leaving opens no menu. An entering told once the pointer has
        // moved off the button again is none.
        const QPoint at = static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
        const bool menuLetGo = std::exchange(menuClosedAt_, std::nullopt) == at;
        if (!fHandle->rect().contains(fHandle->mapFromGlobal(at)))
            return true;
        fInClient = true;
        if (!menuLetGo) {
            // Also when the button was not told that the pointer had left it: a pointer that
            // enters has come from elsewhere.
            fState = absHot;
            refresh();
        }
        return true;
    }
    case QEvent::MouseMove:
        if (!fInClient) {
            fInClient = true;
            fState = absHot;
            refresh();
        }
        return true;
    case QEvent::Leave:
        menuClosedAt_.reset();
        fInClient = false;
        if (fState != absDown)
            fState = absNormal;
        refresh();
        return true;
    case QEvent::WindowActivate:
        // The button never keeps the activation: it belongs to the main window, whose focus
        // the button shows.
        if (fMainForm->isVisible())
            fMainForm->activateWindow();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A double click is two presses to the button.
        switch (static_cast<QMouseEvent*>(event)->button()) {
        case Qt::LeftButton:
            showMainForm();
            Click();
            return true;
        case Qt::RightButton:
        case Qt::MiddleButton:
            showMainForm();
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

void TAppButton::Click() {
    const bool wasHot = fState == absHot;
    // Not redrawn here: a redraw already due (after the main window came forward) shows the
    // pressed button while the menu is open.
    fState = absDown;
    const QPointer<TAppButton> alive(this);
    if (fOnClick)
        fOnClick(this);
    if (alive && wasHot && fDropDownMenu && fHandle) {
        fDropDownMenu->exec(fHandle->mapToGlobal(QPoint(0, fHandle->height())));
        menuClosedAt_ = QCursor::pos();
    }
    if (!alive)
        return;
    fState = absNormal;
    refresh();
}

void TAppButton::showMainForm() {
    fMainForm->show();
    fMainForm->raise();
    fMainForm->activateWindow();
}

void TAppButton::syncVisibility() {
    // As an owned window: on screen with its owner, hidden while the owner is hidden or
    // minimised. A child of the main window follows it by itself.
    const bool shown =
        fVisible && (insideClient_ || (fMainForm->isVisible() && !fMainForm->isMinimized()));
    if (fHandle->isHidden() != shown)
        return;
    // A window manager that minimised the button with its owner would otherwise map it again
    // minimised.
    if (shown)
        fHandle->setWindowState(Qt::WindowNoState);
    fHandle->setVisible(shown);
    if (shown && insideClient_)
        fHandle->raise();
}

bool TAppButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fMainForm) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // The window manager puts its frame round the main window after showing it, without
        // moving the client area; the main window's next paint is when the frame is known.
        case QEvent::Paint:
            schedule(FollowGeometry);
            break;
        case QEvent::WindowStateChange:
            // Restored or maximised: the button comes back and the main window gets the focus.
            schedule(fMainForm->isMinimized() ? FollowGeometry : FollowGeometry | ShowAfterRestore);
            break;
        case QEvent::ActivationChange:
            schedule(RefreshFace);
            break;
        case QEvent::Enter:
            // The pointer went from the menu or the button to the main window: an entering of
            // the button from now on is a real one.
            menuClosedAt_.reset();
            break;
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::ThemeChange:
            schedule(RebuildPalettes);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TAppButton::schedule(unsigned work) {
    // The filter sees an event before the main window does; the work waits until the main
    // window has handled it. Several events in a row give one pass.
    const bool idle = pending_ == 0;
    pending_ |= work;
    if (idle)
        QMetaObject::invokeMethod(this, &TAppButton::handleMainFormChanges, Qt::QueuedConnection);
}

void TAppButton::handleMainFormChanges() {
    const unsigned work = std::exchange(pending_, 0u);
    if (!fHandle || !fMainForm)
        return;
    if (work & RebuildPalettes)
        setColor(Color());
    if (work & RefreshFace)
        refresh();
    if (work & FollowGeometry) {
        syncVisibility();
        // Measured anew: a changed frame or caption height, or the move to the screen's top
        // when maximised, changes the button's shape and needs a redraw; a plain move of the
        // main window only moves the button.
        const TRect rect = computeRect();
        const bool reshaped = rect.TopLeft() != fLastPainted ||
                              rect.Width() != fClientRect.Width() ||
                              rect.Height() != fClientRect.Height();
        fClientRect = rect;
        if (reshaped || !fOptimizeUpdates)
            refresh();
        else
            place(true);
    }
    if (work & ShowAfterRestore)
        fMainForm->activateWindow();
}
