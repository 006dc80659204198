/*
 * Triggers commands of the main window by their object names and checks what then appears: about
 * windows, the help window, or the message boxes of a connection test. The window, its settings
 * and its store come from the fixture, and the checks look for new windows among the main window's
 * children. Two tests need a window made under other conditions, so they change the settings or
 * the store first and then build a new one in its place.
 */
#include "app/uFormAboutBox.h"
#include "app/uFormHelp.h"
#include "capture/SerialScanner.h"
#include "common/ExceptionLog.h"
#include "common/Log.h"
#include "tests/gui/MainWindowFixture.h"

#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

namespace {

class MenuCommandsTest : public MainWindowTest {
protected:
    // Looks in the popup menu first and falls back to the whole window, so an action that hangs
    // elsewhere in the window is found too.
    void choose(const char* item) {
        QAction* action = window->popupMenu()->findChild<QAction*>(QString::fromLatin1(item));
        if (action == nullptr)
            action = window->findChild<QAction*>(QString::fromLatin1(item));
        // A failed ASSERT leaves only this helper, not the test that called it: the caller goes on
        // to its own checks with no command triggered.
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    // Finds only windows that have the main window as an ancestor. Hidden ones are left out, so a
    // window that was closed but not yet deleted does not count as open.
    template <typename Window> QList<Window*> openWindows() const {
        QList<Window*> open;
        for (Window* found : window->findChildren<Window*>()) {
            if (found->isVisible())
                open.append(found);
        }
        return open;
    }
};

TEST_F(MenuCommandsTest, AboutOpensAFurtherWindowAtEachChoice) {
    choose("Apropos1");
    choose("Apropos1");
    const QList<TFormAboutBox*> boxes = openWindows<TFormAboutBox>();
    ASSERT_EQ(boxes.size(), 2);
    for (TFormAboutBox* box : boxes) {
        EXPECT_EQ(box->size(), QSize(458, 230));
        EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
        // 230 / 255 is about 0.902; the tolerance of 0.01 leaves room for an opacity rounded to
        // steps of 1/255, about 0.004.
        EXPECT_NEAR(box->windowOpacity(), 230.0 / 255.0, 0.01);
        EXPECT_EQ(box->palette().color(QPalette::Window), QColor(35, 75, 116));
        EXPECT_TRUE(box->ImageClose()->isVisible());
        EXPECT_EQ(box->ImageClose()->toolTip(), "Fermer la fenetre");
        EXPECT_EQ(box->findChild<QLabel*>("Label1")->text(),
                  QStringLiteral("Tampileur pour Windows version 1.0.8.0\r\n©%1 Astrelin")
                      .arg(QDate::currentDate().year()));
    }

    // The close picture is the way out.
    QTest::mouseClick(boxes.first()->ImageClose(), Qt::LeftButton);
    // The list is fetched anew on each try, because the pointers in boxes may no longer be valid
    // once a window has closed.
    ASSERT_TRUE(waitUntil([&] { return openWindows<TFormAboutBox>().size() == 1; }));
}

TEST_F(MenuCommandsTest, AnAboutWindowMadeElsewhereKeepsItsClosePictureHidden) {
    TFormAboutBox box(QStringLiteral("Astrelin"), nullptr);
    // The box is never shown, so isVisible() would be false for any child. isVisibleTo() tells
    // whether the picture would show along with the box.
    EXPECT_FALSE(box.ImageClose()->isVisibleTo(&box));
}

TEST_F(MenuCommandsTest, HelpShowsTheShippedPageAndEscapeClosesIt) {
    choose("Aide1");
    const QList<TFormHelp*> helps = openWindows<TFormHelp>();
    ASSERT_EQ(helps.size(), 1);
    TFormHelp* help = helps.first();
    EXPECT_EQ(help->windowTitle(), "Aide - Tampileur");
    EXPECT_EQ(help->size(), QSize(711, 652));
    EXPECT_EQ(help->findChild<QTextBrowser*>("WebBrowser1")->source(),
              TFormHelp::helpPageUrl(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(help->findChild<QPushButton*>("JvFooterBtn3")->text(), "Fermer");
    const QList<QAction*> menu = help->findChild<QMenu*>("PopupMenu1")->actions();
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu.first()->text(), "Menu 1");

    // Activation takes effect through the event loop, and Qt matches shortcuts against the active
    // window, so the key is sent only after the wait.
    help->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == help; }));
    QTest::keyClick(help, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return openWindows<TFormHelp>().isEmpty(); }));
}

TEST(HelpPage, IsFoundInAProgramFolderWithSpaces) {
    const QUrl url = TFormHelp::helpPageUrl(QStringLiteral("/opt/astrelin/mon tampileur"));
    EXPECT_EQ(url.toLocalFile(), "/opt/astrelin/mon tampileur/assets/htdocs/help.htm");
    EXPECT_TRUE(url.isLocalFile());
}

// Counts any output of "ip route show default" as a route. A program that cannot be started, or
// that runs longer than a minute, gives false, and the connection test is then skipped.
bool machineHasDefaultRoute() {
    QProcess ip;
    ip.start(QStringLiteral("ip"),
             {QStringLiteral("route"), QStringLiteral("show"), QStringLiteral("default")});
    return ip.waitForFinished(60000) && !ip.readAllStandardOutput().trimmed().isEmpty();
}

struct ConnectionTestCase {
    const char* name;
    bool serverAnswers;
    // The boxes expected, in the order they appear. Their buttons are left empty here, as the test
    // compares each box seen with "fermer" instead.
    QList<SeenBox> boxes;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of the
// struct.
void PrintTo(const ConnectionTestCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class ConnectionTest : public MenuCommandsTest,
                       public testing::WithParamInterface<ConnectionTestCase> {};

TEST_P(ConnectionTest, ReportsEachStepInItsBox) {
    if (!machineHasDefaultRoute())
        GTEST_SKIP() << "this machine has no network connection to report";
    if (GetParam().serverAnswers) {
        CannedAnswer page;
        page.body = "Tampileur";
        page.contentType = "text/plain";
        service().queueAnswer(page);
    } else {
        // Settings are handed over when a window is made, so the new address needs a new window.
        // The old one is destroyed only after its successor has been built.
        settings.serviceRootUrl = QStringLiteral("https://127.0.0.1:9");
        window = std::make_unique<TFormMain>(settings, *store);
    }
    // Has to exist before the command is chosen. The boxes are read as soon as choose() returns,
    // without waiting, so the whole connection test must run within trigger().
    MessageBoxes boxes;
    choose("esterlaconnexionInternet1");
    // Fatal on purpose: the loop uses one index for both lists and would run past the expected
    // boxes if one more had been seen.
    ASSERT_EQ(boxes.seen().size(), GetParam().boxes.size());
    for (qsizetype index = 0; index < boxes.seen().size(); ++index) {
        EXPECT_EQ(boxes.seen()[index].title, GetParam().boxes[index].title);
        EXPECT_EQ(boxes.seen()[index].text, GetParam().boxes[index].text);
        EXPECT_EQ(boxes.seen()[index].buttons, QStringList{"fermer"});
    }
}

const SeenBox kConnected{"Info", "Votre connexion internet fonctionne normalement.", {}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionTest,
    testing::Values(
        ConnectionTestCase{
            "ServerAnswers",
            true,
            {kConnected,
             {"Info", "Nos serveurs sont joignables. Tout est opérationel pour Valider.", {}}}},
        ConnectionTestCase{"ServerUnreachable",
                           false,
                           {kConnected,
                            {"Erreur",
                             "Impossible de joindre nos serveurs. Veuillez recommencer plus tard.",
                             {}}}}));

TEST_F(MenuCommandsTest, AVersionFileThatCannotBeWrittenIsLoggedAndReleasesTheSerialPort) {
    const QString logs = environment.root() + QStringLiteral("/logs");
    {
        // The inner block ends the log session before the log file is opened for reading below.
        LogSession log(logs, QStringLiteral("main_window_test"));
        // The version file's folder is a file: nothing can be written under it.
        const QString versionFolder = environment.sharedDocuments() + "/Astrelin/Tampileur";
        // The window was built on a reference to the store, so it has to go first.
        window.reset();
        store.reset();
        ASSERT_TRUE(QDir(versionFolder).removeRecursively());
        QFile blocker(versionFolder);
        // Opening for writing creates an empty plain file under the folder's name.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TestStore::write(environment.root() + "/elsewhere/tampileur.db");
        store = std::make_unique<TDBMain>(environment.root() + "/elsewhere/tampileur.db",
                                          TestStore::kPassword);
        window = std::make_unique<TFormMain>(settings, *store);
        window->show();
        EXPECT_EQ(window->findChild<SerialScanner*>(), nullptr);
        // The window works all the same.
        EXPECT_EQ(quotaText(), "12");
    }
    QFile logFile(logs + "/main_window_test.00.tampileur.log");
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(logFile.readAll());
    // Looks for parts of the whole log, so further entries and their order do not matter.
    EXPECT_TRUE(lines.contains("[DEBUG   ] VersionFileError - Impossible d'écrire le fichier de "
                               "version "))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains("[tampileur]"));
}

} // namespace
