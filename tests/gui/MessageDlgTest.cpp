/*
 * Opens real modal dialogs through TUtils::MessageDlg and checks their captions, button order,
 * results, icons, default button and reaction to Escape. MessageDlg returns only when its dialog
 * is closed, so a test passes showDialog a callback, which a timer runs from inside the dialog's
 * event loop. The callback inspects the dialog and closes it, and the modal result then comes back
 * as the return value of showDialog. Buttons are identified by what is on screen, their position
 * and caption. A QApplication must exist before the tests run.
 */
#include "validation/uUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Buttons and captions come first so that a test can give these two alone, as in {{mbOK},
// {"fermer"}}, and keep the defaults for the rest. The fields are filled by position, so their
// order matters.
struct DialogCall {
    TMsgDlgButtons buttons;
    QStringList captions;
    TMsgDlgType type = mtInformation;
    QString text = "Le ticket a été validé avec succés";
    QString title = "Tampileur";
};

using Interaction = std::function<void(QMessageBox&)>;

// Calls TUtils::MessageDlg and, once its dialog is on screen, hands the dialog to `interact`,
// which is to close it. A dialog left open fails the test and is closed so that the run goes
// on.
int showDialog(const DialogCall& call, const Interaction& interact) {
    QTimer poll;
    poll.setInterval(10);
    // Capturing by reference is sound here: the ticks come while MessageDlg is still running, and
    // the timer is destroyed when showDialog returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No modal dialog is up yet; the next tick, 10 ms later, looks again.
        if (box == nullptr)
            return;
        // Stopped before the callback, so that a callback which lets events run is not entered a
        // second time for the same dialog.
        poll.stop();
        interact(*box);
        if (box->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            box->done(0);
        }
    });
    poll.start();
    return TUtils::MessageDlg(call.text, call.type, call.buttons, call.captions, call.title);
}

// The dialog's push buttons as they appear on screen, from left to right.
QList<QPushButton*> buttonsOnScreen(QMessageBox& box) {
    QList<QPushButton*> buttons;
    // findChildren follows the object tree, not the layout, hence the sort by position afterwards.
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
        if (button->isVisible())
            buttons.append(button);
    }
    // Positions are taken relative to the dialog, so buttons with different parent widgets can
    // still be compared.
    const auto left = [&box](const QPushButton* button) {
        return button->mapTo(&box, QPoint()).x();
    };
    std::sort(buttons.begin(), buttons.end(),
              [&](const QPushButton* a, const QPushButton* b) { return left(a) < left(b); });
    return buttons;
}

QStringList captionsOnScreen(QMessageBox& box) {
    QStringList captions;
    for (const QPushButton* button : buttonsOnScreen(box))
        captions.append(button->text());
    return captions;
}

// The caption must match in full, including the & that marks the shortcut letter: "&All" does not
// match "Yes to &All". When nothing matches, the failure is recorded and click() does nothing; if
// that leaves the dialog open, showDialog closes it.
QPushButton* buttonWithCaption(QMessageBox& box, const QString& caption) {
    for (QPushButton* button : buttonsOnScreen(box)) {
        if (button->text() == caption)
            return button;
    }
    ADD_FAILURE() << "no button reads " << caption.toStdString();
    return nullptr;
}

void click(QMessageBox& box, const QString& caption) {
    if (QPushButton* button = buttonWithCaption(box, caption))
        button->click();
}

// Sent straight to the dialog, so neither focus nor an active window is needed, and the key has
// been handled when this returns.
void pressEscape(QMessageBox& box) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &escape);
}

const TMsgDlgButtons kEveryButton{mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                  mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};
// Captions of kEveryButton from left to right. This is also the standard order in which given
// captions are handed out.
const QStringList kStandardCaptions{"&Yes",       "&No",         "OK",      "Cancel",
                                    "&Abort",     "&Retry",      "&Ignore", "&All",
                                    "N&o to All", "Yes to &All", "&Help",   "&Close"};

TEST(MessageDlg, ShowsTheGivenTitleTextAndCaptionAndReturnsOkForItsButton) {
    DialogCall call{{mbOK}, {"fermer"}};
    call.title = "Info";
    const int result = showDialog(call, [&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), "Info");
        EXPECT_EQ(box.text(), call.text);
        EXPECT_EQ(captionsOnScreen(box), QStringList{"fermer"});
        click(box, "fermer");
    });
    EXPECT_EQ(result, mrOk);
}

TEST(MessageDlg, ShowsTheTextAsPlainTextNotAsMarkup) {
    DialogCall call{{mbOK}, {}};
    call.text = "<b>Ce ticket n'est pas reconnu</b>";
    showDialog(call, [&](QMessageBox& box) {
        // Stays false if no label carries the text, so that case fails too. The label's format has
        // to be checked because its text() returns the same string with markup shown or
        // interpreted.
        bool shownAsWritten = false;
        for (const QLabel* label : box.findChildren<QLabel*>()) {
            if (label->text() == call.text)
                shownAsWritten = label->textFormat() == Qt::PlainText;
        }
        EXPECT_TRUE(shownAsWritten);
        click(box, "OK");
    });
}

// The captions handed in, and those expected on screen from left to right.
struct CaptionCase {
    const char* name;
    TMsgDlgButtons buttons;
    QStringList captions;
    QStringList shown;
};

void PrintTo(const CaptionCase& captionCase, std::ostream* out) {
    *out << captionCase.name;
}

class MessageDlgCaptions : public testing::TestWithParam<CaptionCase> {};

// The first caption goes to the first button in standard order, and so on. For the set {mbCancel,
// mbOK, mbNo} that order is No, OK, Cancel, so "Non", "D'accord" and "Annuler" land on them in
// turn. Buttons beyond the last caption keep their standard one, and surplus captions are dropped.
TEST_P(MessageDlgCaptions, GoToTheButtonsInStandardOrderAsFarAsTheyReach) {
    showDialog({GetParam().buttons, GetParam().captions}, [](QMessageBox& box) {
        EXPECT_EQ(captionsOnScreen(box), GetParam().shown);
        box.close();
    });
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDlgCaptions,
    testing::Values(
        CaptionCase{"OneCaptionForYesNo", {mbYes, mbNo}, {"Oui"}, {"Oui", "&No"}},
        CaptionCase{"NoCaptions", {mbYes, mbNo}, {}, {"&Yes", "&No"}},
        CaptionCase{"MoreCaptionsThanButtons", {mbOK}, {"Fermer", "Non", "Annuler"}, {"Fermer"}},
        // The order of the set as written does not matter: captions follow the standard order.
        CaptionCase{"OkCancelNo",
                    {mbCancel, mbOK, mbNo},
                    {"Non", "D'accord", "Annuler"},
                    {"Non", "D'accord", "Annuler"}},
        CaptionCase{"EveryButton", kEveryButton, {}, kStandardCaptions}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return info.param.name; });

TEST(MessageDlg, ReversesTheButtonOrderInRightToLeftLayouts) {
    // The direction applies to the whole application and has to be put back at the end, or later
    // tests in the same process would see mirrored dialogs. The EXPECT inside the callback does
    // not leave the test early, so the reset is reached.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    showDialog({{mbYes, mbNo, mbCancel}, {}}, [](QMessageBox& box) {
        EXPECT_EQ(captionsOnScreen(box), (QStringList{"Cancel", "&No", "&Yes"}));
        box.close();
    });
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// Pairs a caption with the result its button gives. Help has no entry because pressing it does not
// end the dialog.
struct ResultCase {
    const char* caption;
    int modalResult;
};

void PrintTo(const ResultCase& resultCase, std::ostream* out) {
    *out << resultCase.caption;
}

class MessageDlgResults : public testing::TestWithParam<ResultCase> {};

TEST_P(MessageDlgResults, AreThoseOfThePressedButton) {
    const int result =
        showDialog({kEveryButton, {}}, [](QMessageBox& box) { click(box, GetParam().caption); });
    EXPECT_EQ(result, GetParam().modalResult);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageDlgResults,
    testing::Values(ResultCase{"&Yes", mrYes}, ResultCase{"&No", mrNo}, ResultCase{"OK", mrOk},
                    ResultCase{"Cancel", mrCancel}, ResultCase{"&Abort", mrAbort},
                    ResultCase{"&Retry", mrRetry}, ResultCase{"&Ignore", mrIgnore},
                    ResultCase{"&All", mrAll}, ResultCase{"N&o to All", mrNoToAll},
                    ResultCase{"Yes to &All", mrYesToAll}, ResultCase{"&Close", mrClose}));

TEST(MessageDlg, HelpButtonLeavesTheDialogOpen) {
    const int result = showDialog({{mbOK, mbHelp}, {}}, [](QMessageBox& box) {
        click(box, "&Help");
        // A click is handled before click() returns, so the dialog can be checked at once. The OK
        // that follows shows that Help left no result behind.
        EXPECT_TRUE(box.isVisible());
        click(box, "OK");
    });
    EXPECT_EQ(result, mrOk);
}

// None of these sets contains mbCancel, yet callers get mrCancel: they must expect that value even
// when they did not offer the button.
TEST(MessageDlg, ClosingWithoutAButtonReturnsCancel) {
    for (const TMsgDlgButtons& buttons : {TMsgDlgButtons{mbOK}, TMsgDlgButtons{mbYes, mbNo},
                                          TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}}) {
        EXPECT_EQ(showDialog({buttons, {}}, [](QMessageBox& box) { box.close(); }), mrCancel);
    }
}

struct IconCase {
    TMsgDlgType type;
    QMessageBox::Icon icon;
};

void PrintTo(const IconCase& iconCase, std::ostream* out) {
    *out << "type " << iconCase.type;
}

class MessageDlgIcons : public testing::TestWithParam<IconCase> {};

TEST_P(MessageDlgIcons, FollowTheDialogType) {
    DialogCall call{{mbOK}, {}};
    call.type = GetParam().type;
    showDialog(call, [](QMessageBox& box) {
        EXPECT_EQ(box.icon(), GetParam().icon);
        click(box, "OK");
    });
}

INSTANTIATE_TEST_SUITE_P(Types, MessageDlgIcons,
                         testing::Values(IconCase{mtWarning, QMessageBox::Warning},
                                         IconCase{mtError, QMessageBox::Critical},
                                         IconCase{mtInformation, QMessageBox::Information},
                                         IconCase{mtConfirmation, QMessageBox::Question},
                                         IconCase{mtCustom, QMessageBox::NoIcon}));

// For the default button and Escape: the button set, and the caption of the button expected
// (empty for none).
struct ChosenButtonCase {
    const char* name;
    TMsgDlgButtons buttons;
    QString caption;
};

void PrintTo(const ChosenButtonCase& chosenCase, std::ostream* out) {
    *out << chosenCase.name;
}

class MessageDlgDefaultButton : public testing::TestWithParam<ChosenButtonCase> {};

// Earlier choices win: the full set also holds Yes and Retry, but OK becomes the default. With
// Cancel alone there is no default button, which the test turns into an empty caption.
TEST_P(MessageDlgDefaultButton, IsOkElseYesElseRetry) {
    showDialog({GetParam().buttons, {}}, [](QMessageBox& box) {
        const QPushButton* defaultButton = box.defaultButton();
        EXPECT_EQ(defaultButton != nullptr ? defaultButton->text() : QString(), GetParam().caption);
        box.close();
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDlgDefaultButton,
    testing::Values(ChosenButtonCase{"EveryButton", kEveryButton, "OK"},
                    ChosenButtonCase{"YesNoCancel", {mbYes, mbNo, mbCancel}, "&Yes"},
                    ChosenButtonCase{"AbortRetryIgnore", {mbAbort, mbRetry, mbIgnore}, "&Retry"},
                    ChosenButtonCase{"CancelOnly", {mbCancel}, ""}),
    [](const testing::TestParamInfo<ChosenButtonCase>& info) { return info.param.name; });

class MessageDlgEscape : public testing::TestWithParam<ChosenButtonCase> {};

TEST_P(MessageDlgEscape, PressesCancelElseNoElseOkElseNothing) {
    // Tells three outcomes apart: a caption if a button was pressed, an empty string if the dialog
    // stayed open, and no value if it closed without a button. The last equals no expected
    // caption, so it fails even where nothing should be pressed.
    std::optional<QString> pressed;
    showDialog({GetParam().buttons, {}}, [&](QMessageBox& box) {
        QObject::connect(&box, &QMessageBox::buttonClicked,
                         [&](const QAbstractButton* button) { pressed = button->text(); });
        pressEscape(box);
        if (box.isVisible()) {
            pressed = QString();
            box.close();
        }
    });
    EXPECT_EQ(pressed, GetParam().caption);
}

// YesOnly is worth its own case because a plain QMessageBox gives Escape to a lone button. With
// Abort, Retry and Ignore none of the three candidates is present, so the dialog stays open.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDlgEscape,
    testing::Values(ChosenButtonCase{"EveryButton", kEveryButton, "Cancel"},
                    ChosenButtonCase{"YesNo", {mbYes, mbNo}, "&No"},
                    ChosenButtonCase{"OkHelp", {mbOK, mbHelp}, "OK"},
                    ChosenButtonCase{"YesOnly", {mbYes}, ""},
                    ChosenButtonCase{"AbortRetryIgnore", {mbAbort, mbRetry, mbIgnore}, ""},
                    ChosenButtonCase{"NoButtons", {}, ""}),
    [](const testing::TestParamInfo<ChosenButtonCase>& info) { return info.param.name; });

// A plain QMessageBox adds an OK button when it has none, so this checks that none is slipped in.
// The dialog can still be closed and then counts as cancelled.
TEST(MessageDlg, AnEmptyButtonSetShowsNoButton) {
    const int result = showDialog({{}, {}}, [](QMessageBox& box) {
        EXPECT_TRUE(buttonsOnScreen(box).isEmpty());
        box.close();
    });
    EXPECT_EQ(result, mrCancel);
}

} // namespace
