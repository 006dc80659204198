/*
 * Runs the main window on a real store against a local service and checks its layout, the outcome
 * of validations, the quota refresh, the queue of barcodes, the tray icon and the version file.
 * Barcodes mostly enter through the fixture's scan(), which posts them and returns after the
 * completion step; answers for the service are queued before the action that fetches them. The
 * service lives as long as the test suite, while the window and the store are new for each test,
 * so requests are counted as differences.
 */
#include "app/TGradient.h"
#include "app/TampileurLook.h"
#include "app/uFormMain.h"
#include "capture/OmniMessageQueue.h"
#include "capture/uTampileurMsg.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/WindowTesting.h"
#include "tests/support/OperatorService.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestStore.h"
#include "validation/store/uDBMain.h"

#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <qpa/qwindowsysteminterface.h>

namespace {

constexpr TColor kWhite = 16777215;

TEST_F(MainWindowTest, ShowsTheStoredQuotaAndWaitsForATicket) {
    EXPECT_EQ(quotaText(), "12");
    EXPECT_EQ(outcomeText(), "En attente d'un ticket");
    // Packed as outcomeTextColour() does it, with red in the lowest byte: 65 + 65 * 256 + 65 *
    // 65536 = 4276545.
    EXPECT_EQ(outcomeTextColour(), 4276545);
    EXPECT_EQ(gradient()->ColorBegin(), kWhite);
    EXPECT_EQ(gradient()->ColorEnd(), 15921906);
    EXPECT_EQ(label("Label1")->text(),
              QStringLiteral("© %1 Astrelin").arg(QDate::currentDate().year()));
    EXPECT_FALSE(window->isValidating());
    // No serial scanner here: the keyboard-style scanners are watched instead.
    EXPECT_FALSE(window->IsDeviceIntercepted());
    EXPECT_NE(window->Interceptor(), nullptr);
}

TEST_F(MainWindowTest, ShowsAStoredQuotaOfZeroAsANumber) {
    StoreContent content = TestStore::exampleContent();
    content.quota = 0;
    // Replaces the window that SetUp opened, as the stored quota has to be there before the window
    // starts. A stored 0 is shown as a number, unlike a 0 that comes with a validation, which is
    // shown as a sentence.
    open(content);
    EXPECT_EQ(quotaText(), "0");
}

struct Placement {
    const char* name;
    // In the coordinates of the control's parent. A null rectangle or a null text means "not
    // checked", but the hint is always compared, so an empty one demands a control without a
    // tooltip.
    QRect geometry;
    QString text;
    QString hint;
};

// googletest finds this by argument lookup and names the failing row with it; otherwise it would
// dump the bytes of the struct.
void PrintTo(const Placement& placement, std::ostream* out) {
    *out << placement.name;
}

class MainWindowLayout : public MainWindowTest, public testing::WithParamInterface<Placement> {};

TEST_P(MainWindowLayout, PutsEachControlInItsPlaceWithItsTexts) {
    const Placement& expected = GetParam();
    const QWidget* control = child<QWidget>(expected.name);
    ASSERT_NE(control, nullptr);
    if (!expected.geometry.isNull()) {
        EXPECT_EQ(control->geometry(), expected.geometry);
    }
    if (!expected.text.isNull()) {
        // One of the two casts must succeed: a row that gives a text has to name a label or a tool
        // button.
        const auto* text = qobject_cast<const QLabel*>(control);
        const auto* button = qobject_cast<const QToolButton*>(control);
        EXPECT_EQ(text ? text->text() : button->text(), expected.text);
    }
    EXPECT_EQ(control->toolTip(), expected.hint);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, MainWindowLayout,
    testing::Values(Placement{"Gradient1", {0, 0, 444, 246}, {}, {}},
                    Placement{"Image1", {196, 8, 52, 57}, {}, {}},
                    Placement{"LabelInfoMessage", {8, 184, 428, 41}, "En attente d'un ticket", {}},
                    Placement{"Label1", {3, 249, 438, 14}, {}, {}},
                    Placement{"GroupBox1", {8, 77, 428, 90}, {}, {}},
                    Placement{"Image2", {17, 33, 24, 24}, {}, "Nombre de Validation restante"},
                    Placement{"LabelQuotas", {}, "12", "Nombre de Validation restante"},
                    Placement{"btnGetQuotas",
                              {272, 27, 145, 36},
                              "Mettre à jour",
                              "Cliquez pour mettre à jour votre quota"}));

TEST_F(MainWindowTest, IsAFixedWhiteWindowWithoutMaximiseButton) {
    EXPECT_EQ(window->size(), QSize(444, 266));
    // Equal limits are what keeps the window from being resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(window->windowTitle().isEmpty());
    // The layout table gives no rectangle for this label, so its position is checked here and its
    // size is left open.
    EXPECT_EQ(label("LabelQuotas")->pos(), QPoint(47, 34));
    EXPECT_EQ(label("LabelQuotas")->palette().color(QPalette::WindowText), QColor(233, 69, 29));
    EXPECT_EQ(label("LabelInfoMessage")->font().pixelSize(), 19);
    EXPECT_EQ(label("LabelInfoMessage")->font().weight(), QFont::Black);
    EXPECT_EQ(label("Label1")->palette().color(QPalette::WindowText), QColor(100, 100, 100));
}

// One validation against the service, as the table of outcomes says.
struct OutcomeCase {
    const char* name;
    std::optional<CannedAnswer> answer; // the service's own answer when none
    QString barcode;                    // a fresh ticket when empty
    QString text;
    TColor colorBegin;
    TColor colorEnd;
    TColor textColour;
    // What the label shows, kept apart from the stored number because the two can differ: for a
    // quota of 0 the label holds a sentence and the store holds 0.
    QString quotaLabel;
    int storedQuota;
    // Requests this one scan may cause; 0 means the barcode is refused before the service is
    // asked.
    qsizetype requests;
};

void PrintTo(const OutcomeCase& outcome, std::ostream* out) {
    *out << outcome.name;
}

CannedAnswer answer(int status, const QByteArray& body, const QByteArray& contentType) {
    CannedAnswer canned;
    canned.status = status;
    canned.body = body;
    canned.contentType = contentType;
    return canned;
}

// An answer with the JSON content type. The status comes last here, so that the usual 200 can be
// left out.
CannedAnswer json(const QByteArray& body, int status = 200) {
    return answer(status, body, "application/json");
}

class ValidationOutcome : public MainWindowTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(ValidationOutcome, IsShownAsTheServiceAnswered) {
    const OutcomeCase& expected = GetParam();
    // Has to be queued before the scan, since the request goes out while scan() is waiting.
    // Without a queued answer the service replies by its own rules.
    if (expected.answer)
        service().queueAnswer(*expected.answer);
    const qsizetype requestsBefore = requestsSoFar();

    // freshTicket() counts from 1 again in each test, so its numbers differ from each other within
    // one test only.
    scan({expected.barcode.isEmpty() ? freshTicket() : expected.barcode});

    // The look must be read before TimerGradientStop brings back the waiting one after 6000 ms.
    // scan() spends about 200 ms after the completion, which leaves ample time.
    EXPECT_EQ(outcomeText(), expected.text);
    EXPECT_EQ(gradient()->ColorBegin(), expected.colorBegin);
    EXPECT_EQ(gradient()->ColorEnd(), expected.colorEnd);
    EXPECT_EQ(outcomeTextColour(), expected.textColour);
    EXPECT_EQ(quotaText(), expected.quotaLabel);
    EXPECT_EQ(store->SqlGetQuota(), expected.storedQuota);
    EXPECT_EQ(requestsSoFar() - requestsBefore, expected.requests);
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(child<QToolButton>("btnGetQuotas")->isEnabled());
}

// A ticket that was already validated gets the same green as a success and differs in its text;
// the stored 12 stays. An answer the window does not recognise changes nothing, not even the
// quota: with "OK" in capitals the 3 is ignored. The last two rows queue no answer, because no
// request is made that would take it.
INSTANTIATE_TEST_SUITE_P(
    Answers, ValidationOutcome,
    testing::Values(
        OutcomeCase{"ValidatedWithQuota12",
                    json(R"({"status":"ok","quota":12})"),
                    {},
                    "Le ticket a été validé avec succés",
                    55552,
                    32768,
                    kWhite,
                    "12",
                    12,
                    1},
        OutcomeCase{"ValidatedWithQuota0",
                    json(R"({"status":"ok","quota":0})"),
                    {},
                    "Le ticket a été validé avec succés",
                    55552,
                    32768,
                    kWhite,
                    "Le quota est épuisé.",
                    0,
                    1},
        // The stand-in's own protocol: the first validation of a ticket leaves 24 of 25.
        OutcomeCase{"ValidatedByTheService",
                    std::nullopt,
                    {},
                    "Le ticket a été validé avec succés",
                    55552,
                    32768,
                    kWhite,
                    "24",
                    24,
                    1},
        OutcomeCase{"AlreadyValidated",
                    json(R"({"status":"error"})", 409),
                    {},
                    "Ce ticket a déja été validé",
                    55552,
                    32768,
                    kWhite,
                    "12",
                    12,
                    1},
        OutcomeCase{"StatusInCapitalsShowsNothing",
                    json(R"({"status":"OK","quota":3})"),
                    {},
                    "En attente d'un ticket",
                    kWhite,
                    15921906,
                    4276545,
                    "12",
                    12,
                    1},
        OutcomeCase{"NoJsonWhileConnectedShowsNothing",
                    answer(502, "<html/>", "text/html"),
                    {},
                    "En attente d'un ticket",
                    kWhite,
                    15921906,
                    4276545,
                    "12",
                    12,
                    1},
        OutcomeCase{"NotATicketIsNotSent", std::nullopt, "a1234560+00000005",
                    "Ce ticket n'est pas reconnu", 1918441, 1918441, kWhite, "12", 12, 0},
        OutcomeCase{"UpperCaseFirstLetterIsNotSent", std::nullopt, "A1234560+00000005x",
                    "Ce ticket n'est pas reconnu", 1918441, 1918441, kWhite, "12", 12, 0}));

TEST_F(MainWindowTest, AnAnswerThatIsNotAnObjectReachesTheErrorBoxAfterTheCompletionStep) {
    // Has to exist before the scan, so that it is there to catch the box. The box may come up
    // during scan() or after it; the wait below copes with both.
    MessageBoxes boxes;
    service().queueAnswer(json("[1,2]"));
    scan({freshTicket()});
    ASSERT_TRUE(waitUntil([&] { return !boxes.seen().isEmpty(); }));
    EXPECT_EQ(boxes.seen().first().title, "Tampileur");
    EXPECT_EQ(boxes.seen().first().text, "La réponse du service n'est pas un objet JSON.");

    // The next barcode is taken.
    service().queueAnswer(json(R"({"status":"error"})", 409));
    // Shows that the failed answer did not leave the window stuck in its validating state.
    scan({freshTicket()});
    EXPECT_EQ(outcomeText(), "Ce ticket a déja été validé");
}

TEST_F(MainWindowTest, DropsABarcodeThatArrivesDuringAValidation) {
    const qsizetype requestsBefore = requestsSoFar();
    // Both are posted before the loop runs, so the second one meets a validation in progress. It
    // is dropped, not kept for later: scan() expects one completion and would also notice a late
    // second one.
    scan({freshTicket(), freshTicket()});
    EXPECT_EQ(requestsSoFar() - requestsBefore, 1);
}

TEST_F(MainWindowTest, IgnoresAQueueEntryWithAnotherId) {
    auto* queue = window->findChild<TOmniMessageQueue*>();
    ASSERT_NE(queue, nullptr);
    const qsizetype requestsBefore = requestsSoFar();
    // The ticket itself is a proper one, so only the id can keep it from being validated.
    queue->enqueue(TOmniMessage{MSG_BARCODE + 1, freshTicket()});
    // Nothing is due to happen, so there is no condition to wait for; the loop gets a fixed time
    // instead.
    runEventsFor(300);
    EXPECT_FALSE(window->isValidating());
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_EQ(requestsSoFar(), requestsBefore);
}

TEST_F(MainWindowTest, ABarcodeForAFullQueueIsLostWithAnErrorBox) {
    auto* queue = window->findChild<TOmniMessageQueue*>();
    ASSERT_NE(queue, nullptr);
    // Entries the handler ignores, so that only the queue's capacity is at stake.
    while (queue->enqueue(TOmniMessage{1, QString()})) {
    }
    // enqueue() returns false once the queue is full, which ends the loop above. No events run in
    // between, so nothing is taken out while it fills.
    EXPECT_EQ(queue->count(), 1000);

    MessageBoxes boxes;
    BarcodeReadyEvent barcode(freshTicket());
    // Sent and not posted, so the receiver handles the barcode at once, while the queue is still
    // full.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &barcode);
    ASSERT_TRUE(waitUntil([&] { return !boxes.seen().isEmpty(); }));
    EXPECT_EQ(boxes.seen().first().text, "Error.");
    // The receiver has noted the barcode even though the queue refused it. Once the queue has
    // drained, no validation has started, so the barcode is indeed lost.
    EXPECT_EQ(window->MsgReceiver()->barCode(), barcode.barcode());
    ASSERT_TRUE(waitUntil([&] { return queue->count() == 0; }));
    EXPECT_FALSE(window->isValidating());
}

TEST_F(MainWindowTest, AnOutcomeDuringAnotherDoesNotPushTheResetBack) {
    auto* timer = child<QTimer>("TimerGradientStop");
    // Long enough not to fire during the test, so that the remaining time can be measured.
    timer->setInterval(60000);
    scan({QStringLiteral("not a ticket")});
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    ASSERT_TRUE(timer->isActive());
    runEventsFor(2000);

    scan({QStringLiteral("still not a ticket")});
    EXPECT_TRUE(timer->isActive());
    // Some 2000 ms have passed since the first outcome, so a timer left alone has less than 58000
    // ms to go. A restart by the second outcome would leave about 59800, above the limit of 58500.
    EXPECT_LT(timer->remainingTime(), 60000 - 1500);
    // The clock started a little after the timer, so it can only understate the time gone by; the
    // 100 ms allow for the timer's tolerance.
    EXPECT_LE(timer->remainingTime(), 60000 - sinceFirst.elapsed() + 100);
}

TEST_F(MainWindowTest, TheResetTimerBringsBackTheWaitingLook) {
    auto* timer = child<QTimer>("TimerGradientStop");
    EXPECT_EQ(timer->interval(), 6000);
    EXPECT_FALSE(timer->isActive());
    // Shortened before the scan, as the outcome starts the timer with the interval it finds. The
    // timer may already have fired when scan() returns, so the outcome's own look is not checked
    // here.
    timer->setInterval(100);
    scan({QStringLiteral("not a ticket")});
    ASSERT_TRUE(waitUntil([&] { return !timer->isActive(); }));
    EXPECT_EQ(outcomeText(), "En attente d'un ticket");
    EXPECT_EQ(outcomeTextColour(), 4276545);
    EXPECT_EQ(gradient()->ColorBegin(), kWhite);
    EXPECT_EQ(gradient()->ColorEnd(), 15921906);
}

TEST_F(MainWindowTest, TheCompletionStepEnablesTheQuotaButton) {
    auto* button = child<QToolButton>("btnGetQuotas");
    // As while a quota refresh waits for its refresh step.
    button->setEnabled(false);
    // This barcode never reaches the service, yet it passes through the completion step too.
    scan({QStringLiteral("not a ticket")});
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(MainWindowTest, RefreshesTheQuotaFromTheService) {
    auto* button = child<QToolButton>("btnGetQuotas");
    service().queueAnswer(json(R"({"quota":31})"));
    button->click();
    // click() returns before the answer is in, so the button must already be disabled here. That
    // it is enabled again marks the end of the refresh, after which label and store can be read.
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    EXPECT_EQ(quotaText(), "31");
    EXPECT_EQ(store->SqlGetQuota(), 31);
}

TEST_F(MainWindowTest, ARefreshThatFailsLeavesTheButtonUsable) {
    auto* button = child<QToolButton>("btnGetQuotas");
    MessageBoxes boxes;
    // Valid JSON with a quota that is no number: the refresh fails on the value, not on the
    // connection, and the stored 12 must survive.
    service().queueAnswer(json(R"({"quota":"many"})"));
    button->click();
    ASSERT_TRUE(waitUntil([&] { return !boxes.seen().isEmpty(); }));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(store->SqlGetQuota(), 12);
}

TEST_F(MainWindowTest, TheWindowManagersCloseMinimisesAndADoubleClickOnTheTrayIconRestores) {
    // Enters where the platform plugin reports a close request, so the window sees it as coming
    // from the window manager. Synchronous delivery handles it before the call returns.
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window->windowHandle());
    runEventsFor(100);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(child<QSystemTrayIcon>("TrayIcon1")->isVisible());
    } else {
        // No notification area: the window only minimises, so it can be brought back.
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isMinimized());
    }

    // Emitted by hand in place of a real double click, which also works where there is no
    // notification area.
    emit child<QSystemTrayIcon>("TrayIcon1")->activated(QSystemTrayIcon::DoubleClick);
    runEventsFor(100);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_FALSE(child<QSystemTrayIcon>("TrayIcon1")->isVisible());
}

TEST_F(MainWindowTest, OffersTheSameMenuOnTheWindowAndTheTrayIcon) {
    QMenu* menu = window->popupMenu();
    ASSERT_NE(menu, nullptr);
    // The very same QMenu object, so a change to one menu shows in both places.
    EXPECT_EQ(child<QSystemTrayIcon>("TrayIcon1")->contextMenu(), menu);
    EXPECT_EQ(child<QSystemTrayIcon>("TrayIcon1")->toolTip(), "Tampileur");
    QStringList items;
    // Separators become "-", which lets a single comparison check texts, order and grouping; the &
    // marks the shortcut letter and is part of the text.
    for (const QAction* action : menu->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"&Aide", "A &propos", "-", "Vérifier les mises à jour", "-",
                                  "&Tester la connexion Internet", "-", "&Quitter"}));
    ASSERT_NE(menu->defaultAction(), nullptr);
    EXPECT_EQ(menu->defaultAction()->text(), "&Tester la connexion Internet");
    EXPECT_TRUE(menu->defaultAction()->font().bold());
    for (const QAction* action : menu->actions())
        EXPECT_TRUE(action->isSeparator() || !action->icon().isNull())
            << action->text().toStdString();
}

TEST_F(MainWindowTest, WritesTheVersionFileAtEveryStart) {
    const QString path = environment.sharedDocuments() + "/Astrelin/Tampileur/version.txt";
    // SetUp has already started the window once, so the stale text goes in after that and only the
    // second start below can replace it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("0.9.9.9\r\nwhatever was there\r\n");
    old.close();

    open(TestStore::exampleContent());

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The stale text is longer than this line, so equality also shows that the file was replaced
    // as a whole and not just overwritten at its beginning.
    EXPECT_EQ(written.readAll(), QByteArray("1.0.8.0\r\n"));
}

} // namespace
