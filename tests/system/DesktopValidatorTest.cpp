// The validator as installed, on an X display with a window manager (Openbox, through
// with_window_manager.sh) and a real notification area, driven as the counter's staff do: the
// window manager's close, clicks on the notification area's icon, a second start, a scan from a
// serial scanner made with umockdev.
#include "tests/support/FakeDevices.h"
#include "tests/support/NotificationArea.h"
#include "tests/support/XDisplay.h"
#include "tests/system/CounterInstallation.h"
#include "tests/system/DrivenValidator.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

const QSize kMainWindowSize(444, 266);
const QString kTicket = QStringLiteral("c2345670 9abcdef5x");
const QString kValidated = QStringLiteral("Le ticket a été validé avec succés");

// "USB\VID_6666&PID_7777&REV_0000", the catalogue's first serial scanner. The port's name is
// one no other test uses: Qt takes a lock file per port name in the system's lock folder.
const FakeDevices::UsbDevice kSerialScanner{QStringLiteral("3-1"),
                                            QStringLiteral("6666"),
                                            QStringLiteral("7777"),
                                            QStringLiteral("0000"),
                                            {},
                                            {},
                                            {}};
const QString kSerialPort = QStringLiteral("ttyACM8");

class DesktopValidatorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qgetenv("DISPLAY").isEmpty()) << "needs an X display with a window manager";
    }

    void TearDown() override {
        if (validator && validator->pid() > 0) {
            counter.sendUpdateReady();
            EXPECT_TRUE(validator->waitForEnd());
        }
    }

    // The notification area comes before the validator: a program looks for one when it
    // first puts up its icon.
    void startNotificationArea(NotificationArea::Kind kind) {
        area = std::make_unique<NotificationArea>(
            kind, counter.bus.address(), counter.environment.root() + QStringLiteral("/config"));
    }

    // Starts the validator on the X display and waits for its main window.
    void startValidator() {
        validator = std::make_unique<DrivenValidator>(
            counter.bus, QStringLiteral(TAMPILEUR_DRIVEN), QStringList{},
            devices.programEnvironment(QProcessEnvironment::systemEnvironment()),
            QStringLiteral("xcb"));
        ASSERT_TRUE(validator->waitForLine(QStringLiteral("ready")))
            << validator->errors().constData();
        ASSERT_TRUE(XDisplay::waitFor([&] { return mainWindowShown(); }))
            << "no main window on the display";
        mainWindow = XDisplay::visibleWindowSized(validator->pid(), kMainWindowSize);
    }

    bool mainWindowShown() const {
        return !XDisplay::visibleWindowSized(validator->pid(), kMainWindowSize).isEmpty();
    }

    // Closes the main window through the window manager (Alt+F4, as its close button does):
    // the window goes to the notification area.
    void closeMainWindow() {
        XDisplay::activateAndType(mainWindow, QStringLiteral("alt+F4"));
        ASSERT_TRUE(XDisplay::waitFor([&] { return !mainWindowShown(); }))
            << "the main window stayed on screen";
    }

    // The devices come first: once they exist, the programs the test starts (the stand-in
    // service, the bus, the notification area) no longer inherit the device tree's preload
    // library.
    FakeDevices devices;
    CounterInstallation counter;
    std::unique_ptr<NotificationArea> area;
    std::unique_ptr<DrivenValidator> validator;
    QString mainWindow;
};

TEST_F(DesktopValidatorTest, TheCaptionIsEmpty) {
    ASSERT_NO_FATAL_FAILURE(startValidator());
    // Read from the window itself, as the window manager reads it for the caption bar.
    for (const QString& property : {QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_NAME")}) {
        const std::optional<QString> caption = XDisplay::textProperty(mainWindow, property);
        EXPECT_TRUE(!caption || caption->isEmpty())
            << property.toStdString() << " is \"" << caption->toStdString() << "\"";
    }
}

// The notification area of either kind.
class NotificationAreaTest : public DesktopValidatorTest,
                             public testing::WithParamInterface<NotificationArea::Kind> {};

TEST_P(NotificationAreaTest, OneClickOnTheIconBringsTheClosedWindowBack) {
    startNotificationArea(GetParam());
    ASSERT_NO_FATAL_FAILURE(startValidator());
    ASSERT_NO_FATAL_FAILURE(closeMainWindow());
    // Clicked once the icon shows; once more when a loaded machine let the first click come
    // before the area had drawn the icon.
    EXPECT_TRUE(XDisplay::waitFor([&] {
        return mainWindowShown() ||
               (area->clickTheIcon() && XDisplay::waitFor([&] { return mainWindowShown(); }, 5000));
    })) << "the window did not come back";
}

INSTANTIATE_TEST_SUITE_P(Areas, NotificationAreaTest,
                         testing::Values(NotificationArea::Kind::StatusNotifier,
                                         NotificationArea::Kind::XEmbed),
                         [](const testing::TestParamInfo<NotificationArea::Kind>& info) {
                             return info.param == NotificationArea::Kind::StatusNotifier
                                        ? "StatusNotifier"
                                        : "XEmbed";
                         });

TEST_F(DesktopValidatorTest, ASecondStartBringsTheClosedWindowBackUnderItsWarning) {
    startNotificationArea(NotificationArea::Kind::StatusNotifier);
    ASSERT_NO_FATAL_FAILURE(startValidator());
    ASSERT_NO_FATAL_FAILURE(closeMainWindow());

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), counter.bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(TAMPILEUR), {});
    const QString warning =
        XDisplay::waitForWindowTitled(second.processId(), QStringLiteral("Avertissement"));
    ASSERT_FALSE(warning.isEmpty()) << "no warning from the second start";
    EXPECT_TRUE(XDisplay::waitFor([&] { return mainWindowShown(); }))
        << "the running validator's window stayed in the notification area";
    XDisplay::activateAndType(warning, QStringLiteral("Escape"));
    ASSERT_TRUE(second.waitForFinished(XDisplay::kWaitMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(mainWindowShown());
}

TEST_F(DesktopValidatorTest, ASerialScanBringsTheClosedWindowBackWithItsOutcome) {
    devices.addSerialPort(kSerialScanner, kSerialPort, 8);
    startNotificationArea(NotificationArea::Kind::StatusNotifier);
    ASSERT_NO_FATAL_FAILURE(startValidator());
    ASSERT_NO_FATAL_FAILURE(closeMainWindow());

    const int peer = devices.serialPeer(QStringLiteral("/dev/") + kSerialPort);
    ASSERT_GE(peer, 0);
    const QByteArray scan = "A" + kTicket.toLatin1() + "\r\n";
    ASSERT_EQ(::write(peer, scan.constData(), scan.size()), scan.size());
    ASSERT_EQ(validator->nextLine(QStringLiteral("completed ")), kValidated)
        << validator->lines().join('\n').toStdString();
    // Brought back before the barcode went on to the validation.
    EXPECT_TRUE(XDisplay::waitFor([&] { return mainWindowShown(); }))
        << "the outcome was shown in a hidden window";
    EXPECT_EQ(counter.service->validatedTickets(), QStringList{kTicket});
}

} // namespace
