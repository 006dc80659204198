#pragma once

#include "app/AppButtonRules.h"

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWidget;
class AppButtonWindow;

using TNotifyEvent = std::function<void(QObject* Sender)>;

// A coloured button with the application's name over the top-left corner of the main window's
// caption bar; a click opens the main window's menu right below it.
//
// The button is a small frameless window of its own, owned by the main window and kept over the
// main window's frame by an event filter on the main window: after the main window has handled a
// move, resize, show, hide, state or activation change, the button follows. Where the window
// system does not let a program place its windows (Wayland), the button is a child of the main
// window at the top-left corner of its client area; a main window without a caption bar in its
// frame also gets the button at that corner. On this desktop the button is themed, hanging from
// the window's top edge like a tab with a vertical gradient and rounded bottom corners (absVista),
// unless the application has no widget style at all (absClassic: a flat 3-D button inside the
// caption bar). `Style` paints it as another style.
//
// One button per process: constructing a second one throws std::logic_error, also after the
// first has been destroyed. The button is a child object of the main window and is destroyed
// with it; destroying it removes the event filter and the button window. The menu is not owned.
// Main thread only.
//
// Colours are the platform's colour values: blue in the high byte, red in the low one, negative
// values naming a system colour.
class TAppButton : public QObject {
    Q_OBJECT

public:
    // Throws std::logic_error for a second button and std::invalid_argument without a main
    // window.
    explicit TAppButton(QWidget* MainForm);
    ~TAppButton() override;
    TAppButton(const TAppButton&) = delete;
    TAppButton& operator=(const TAppButton&) = delete;

    // The button's own window.
    QWidget* Handle() const;
    TAppButtonState State() const;
    // Relative to the point the button hangs from: the main window's outer top-left corner,
    // or the top-left corner of its client area when it has no caption bar.
    TRect ClientRect() const;

    // Every writer below but setOptimizeUpdates, setVisible, setDropDownMenu and setOnClick
    // redraws the button.

    // Moves the button window only when its place or size really changed.
    bool OptimizeUpdates() const;
    void setOptimizeUpdates(bool value);
    QFont Font() const;
    void setFont(const QFont& value);
    std::int32_t fontColor() const;
    void setFontColor(std::int32_t value);
    TAppButtonStyle Style() const;
    void setStyle(TAppButtonStyle value);
    // The base colour resolved to red, green and blue.
    std::int32_t Color() const;
    void setColor(std::int32_t value);
    // Paints in shades of the desktop's inactive-caption colour while the main window is not
    // active.
    bool ShowFocus() const;
    void setShowFocus(bool value);
    bool SharpBorder() const;
    void setSharpBorder(bool value);
    QString Caption() const;
    void setCaption(const QString& value);
    // Showing the button also gives the main window the focus. A shown button is on screen
    // whenever the main window is.
    bool Visible() const;
    void setVisible(bool value);
    QMenu* DropDownMenu() const;
    void setDropDownMenu(QMenu* value);
    const TNotifyEvent& OnClick() const;
    void setOnClick(TNotifyEvent value);

    // True when no visual style is active: the application has no widget style.
    static bool ClassicStyle();
    // The style detected from the system.
    static TAppButtonStyle OSStyle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class AppButtonWindow;

    // What the main window's events leave to do once the main window has handled them.
    enum PendingWork : unsigned {
        FollowGeometry = 1,
        RefreshFace = 2,
        RebuildPalettes = 4,
        ShowAfterRestore = 8,
    };

    struct MainFormPlace {
        ButtonAnchor anchor;
        int screenTopOffset = 0;
    };

    // The button window's events; true when handled.
    bool windowEvent(QEvent* event);

    void createButtonWindow();
    MainFormPlace placeOfMainForm() const;
    TRect computeRect() const;
    void place(bool repaint);
    void refresh();
    void paint();
    void Click();
    void showMainForm();
    void syncVisibility();
    void schedule(unsigned work);
    void handleMainFormChanges();

    QPointer<AppButtonWindow> fHandle;
    TPoint fLastPainted;
    TRect fClientRect;
    bool fInClient = false;
    // Where the pointer was when the menu last closed, until the pointer next enters or leaves.
    std::optional<QPoint> menuClosedAt_;
    QFont fFont;
    std::int32_t fontColor_;
    TAppButtonState fState = absNormal;
    TAppButtonStyle fOSStyle = absVista;
    TAppButtonStyle fStyle = absAuto;
    bool fVisible = true;
    TRGBPArray fColors;
    TRGBPArray fColorsInactive;
    bool fSharpBorder = false;
    QString fCaption;
    QPointer<QMenu> fDropDownMenu;
    QPointer<QWidget> fMainForm;
    int fLastX;
    int fLastY;
    int fLastW;
    int fLastH;
    TNotifyEvent fOnClick;
    bool fShowFocus = true;
    bool fOptimizeUpdates = true;
    // A child of the main window inside its client area rather than a window of its own.
    bool insideClient_;
    unsigned pending_ = 0;
    // Changes of the main window's frame that come with no event of the main window.
    std::unique_ptr<QObject> frameChanges_;
};
