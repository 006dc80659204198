#include "validation/MessageForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

namespace {

struct ButtonKind {
    const char* caption;
    int modalResult;
};

// Indexed by TMsgDlgBtn. Help has no modal result: it does not close the dialog.
constexpr std::array<ButtonKind, mbClose + 1> kStandardButtons{{
    {QT_TRANSLATE_NOOP("MessageForm", "&Yes"), mrYes},
    {QT_TRANSLATE_NOOP("MessageForm", "&No"), mrNo},
    {QT_TRANSLATE_NOOP("MessageForm", "OK"), mrOk},
    {QT_TRANSLATE_NOOP("MessageForm", "Cancel"), mrCancel},
    {QT_TRANSLATE_NOOP("MessageForm", "&Abort"), mrAbort},
    {QT_TRANSLATE_NOOP("MessageForm", "&Retry"), mrRetry},
    {QT_TRANSLATE_NOOP("MessageForm", "&Ignore"), mrIgnore},
    {QT_TRANSLATE_NOOP("MessageForm", "&All"), mrAll},
    {QT_TRANSLATE_NOOP("MessageForm", "N&o to All"), mrNoToAll},
    {QT_TRANSLATE_NOOP("MessageForm", "Yes to &All"), mrYesToAll},
    {QT_TRANSLATE_NOOP("MessageForm", "&Help"), mrNone},
    {QT_TRANSLATE_NOOP("MessageForm", "&Close"), mrClose},
}};

QMessageBox::Icon iconFor(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

// The program's active window, which the dialog belongs to as the platform's message dialogs
// do, so that it shows over it: the updater's window stays on top of every other and would hide
// a dialog of no window's, which the user could then neither see nor dismiss.
QWidget* ownerWindow() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto onTop = std::find_if(windows.cbegin(), windows.cend(), [](const QWidget* window) {
        return window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    return onTop == windows.cend() ? nullptr : *onTop;
}

} // namespace

MessageForm::MessageForm(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)
    : QMessageBox(ownerWindow()) {
    setIcon(iconFor(type));
    setTextFormat(Qt::PlainText);
    setText(text);
    // Without this an empty set would get an OK button added when the dialog is shown.
    setStandardButtons(QMessageBox::NoButton);
    for (int kind = 0; kind < kButtonKinds; ++kind) {
        if (buttons.contains(static_cast<TMsgDlgBtn>(kind)))
            addStandardButton(static_cast<TMsgDlgBtn>(kind));
    }
    setDefaultButton(firstPresent({mbOK, mbYes, mbRetry}));
    setEscapeButton(firstPresent({mbCancel, mbNo, mbOK}));
}

void MessageForm::addStandardButton(TMsgDlgBtn kind) {
    auto* button = new QPushButton(
        QCoreApplication::translate("MessageForm", kStandardButtons[kind].caption), this);
    // One role for every button: the button box then keeps the order in which they were added
    // instead of grouping them by role after the desktop's conventions.
    addButton(button, QMessageBox::ActionRole);
    if (kind == mbHelp) {
        // The message box closes on any of its buttons' clicks; this one must leave it open.
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    }
    buttons_[kind] = button;
}

QPushButton* MessageForm::firstPresent(std::initializer_list<TMsgDlgBtn> kinds) const {
    for (const TMsgDlgBtn kind : kinds) {
        if (buttons_[kind] != nullptr)
            return buttons_[kind];
    }
    return nullptr;
}

void MessageForm::setButtonCaptions(const QStringList& captions) {
    qsizetype counter = 0;
    for (QPushButton* button : buttons_) {
        if (button == nullptr)
            continue;
        if (counter < captions.size())
            button->setText(captions[counter]);
        ++counter;
    }
}

int MessageForm::execute() {
    exec();
    for (int kind = 0; kind < kButtonKinds; ++kind) {
        if (buttons_[kind] != nullptr && buttons_[kind] == clickedButton())
            return kStandardButtons[kind].modalResult;
    }
    return mrCancel;
}

void MessageForm::keyPressEvent(QKeyEvent* event) {
    // QMessageBox would pick a button for Escape itself (a lone button, for one); without a
    // Cancel, No or OK button, Escape does nothing.
    if (event->matches(QKeySequence::Cancel) && escapeButton() == nullptr) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void MessageForm::closeEvent(QCloseEvent* event) {
    // QMessageBox refuses to close without an Escape button, or closes as if that button were
    // pressed. Closing the window is neither: it rejects the dialog, and execute() reads that
    // as mrCancel.
    QDialog::closeEvent(event);
}
