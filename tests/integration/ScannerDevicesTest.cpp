#include "capture/ScannerHost.h"
#include "capture/ScannerSelection.h"
#include "capture/SerialScanner.h"
#include "capture/ftRawInputInterceptor.h"
#include "capture/rules/ScannerCatalogue.h"
#include "platform/linux/devices/UdevKeyboardBackend.h"
#include "tests/support/CaptureTestSupport.h"
#include "tests/support/FakeDevices.h"

#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kTicket = QStringLiteral("123456789012345678");

class FakeHost final : public ScannerHost {
public:
    int foregrounds = 0;
    bool isIconic() const override { return false; }
    void hideTrayIcon() override {}
    bool forceForegroundWindow() override {
        ++foregrounds;
        return true;
    }
};

const FakeDevices::UsbDevice kSerialScanner{QStringLiteral("1-1"),
                                            QStringLiteral("6666"),
                                            QStringLiteral("7777"),
                                            QStringLiteral("0000"),
                                            {},
                                            {},
                                            {}};
const FakeDevices::UsbDevice kOtherSerialScanner{QStringLiteral("1-2"),
                                                 QStringLiteral("05f9"),
                                                 QStringLiteral("4002"),
                                                 QStringLiteral("1428"),
                                                 {},
                                                 {},
                                                 {}};
const FakeDevices::UsbDevice kKeyboardScanner{QStringLiteral("1-3"),
                                              QStringLiteral("2010"),
                                              QStringLiteral("7638"),
                                              QStringLiteral("0100"),
                                              {},
                                              QStringLiteral("Barcode Scanner"),
                                              QStringLiteral("ACME")};
const FakeDevices::UsbDevice kKeyboard{QStringLiteral("1-4"),
                                       QStringLiteral("046d"),
                                       QStringLiteral("c31c"),
                                       QStringLiteral("6400"),
                                       {},
                                       QStringLiteral("USB Keyboard"),
                                       QStringLiteral("Logitech")};

class ScannerDevicesTest : public testing::Test {
protected:
    void write(int peer, const QByteArray& bytes) {
        ASSERT_EQ(::write(peer, bytes.constData(), bytes.size()), bytes.size());
    }

    FakeDevices devices;
    FakeHost host;
    RecordingLog log;
    ApplicationSide application;
    QObject mainWindow;
};

TEST_F(ScannerDevicesTest, ASerialScannerDeliversOneBarcodePerScan) {
    devices.addSerialPort(kSerialScanner, QStringLiteral("ttyACM3"), 3);
    devices.addSerialPort(kOtherSerialScanner, QStringLiteral("ttyACM4"), 4);
    ScannerSelection selection(&mainWindow, host, log);
    selection.run();
    // The first entry with a port wins; later entries are not looked up.
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_EQ(log.lines.front(),
              QStringLiteral("DEBUG Current port COM = /dev/ttyACM3 [tampileur]"));
    EXPECT_EQ(log.lines.filter(QStringLiteral("Current port COM")).size(), 1);
    ASSERT_TRUE(selection.IsDeviceIntercepted());
    EXPECT_EQ(selection.Interceptor(), nullptr);
    ASSERT_TRUE(selection.ComPort()->Connected());

    const int peer = devices.serialPeer(QStringLiteral("/dev/ttyACM3"));
    ASSERT_GE(peer, 0);
    write(peer, "A" + kTicket.toLatin1() + "\r\n");
    ASSERT_TRUE(application.waitFor([&] { return !application.barcodes.isEmpty(); }));
    EXPECT_EQ(application.barcodes, QStringList{kTicket});
    EXPECT_EQ(host.foregrounds, 1);

    // A pause longer than a burst's between two parts of a scan makes two barcodes.
    write(peer, "X12");
    ASSERT_TRUE(application.waitFor([&] { return application.barcodes.size() == 2; }));
    write(peer, "34\r\n");
    ASSERT_TRUE(application.waitFor([&] { return application.barcodes.size() == 3; }));
    EXPECT_EQ(application.barcodes,
              (QStringList{kTicket, QStringLiteral("12"), QStringLiteral("4")}));

    selection.releaseComPort();
    EXPECT_EQ(selection.ComPort(), nullptr);
}

// A serial scanner that sends without pause: two scans 10 ms apart, and a device that streams
// without end.

class SerialStreamTest : public ScannerDevicesTest {
protected:
    SerialStreamTest() {
        devices.addSerialPort(kSerialScanner, QStringLiteral("ttyACM3"), 3);
        selection.run();
        EXPECT_TRUE(selection.ComPort()->Connected());
        peer = devices.serialPeer(QStringLiteral("/dev/ttyACM3"));
        EXPECT_GE(peer, 0);
    }

    // The bytes the scanner's log says it dropped.
    qsizetype droppedBytes() const {
        const QRegularExpression dropped(
            QStringLiteral("^DEBUG (\\d+) bytes without a pause or line end from ttyACM3 "
                           "dropped"));
        qsizetype bytes = 0;
        for (const QString& line : log.lines)
            if (const QRegularExpressionMatch match = dropped.match(line); match.hasMatch())
                bytes += match.captured(1).toLongLong();
        return bytes;
    }

    ScannerSelection selection{&mainWindow, host, log};
    int peer = -1;
};

TEST_F(SerialStreamTest, TwoScansTenMillisecondsApartAreTwoBarcodes) {
    const QString second = QStringLiteral("876543210987654321");
    write(peer, "A" + kTicket.toLatin1() + "\r\n");
    QThread::msleep(10);
    write(peer, "A" + second.toLatin1() + "\r\n");
    ASSERT_TRUE(application.waitFor([&] { return application.barcodes.size() == 2; }))
        << application.barcodes.join(u',').toStdString();
    EXPECT_EQ(application.barcodes, (QStringList{kTicket, second}));
}

TEST_F(SerialStreamTest, AStreamWithoutEndIsDroppedAndTheNextScanGoesThrough) {
    // Lines longer than any scan, each sent in one piece, faster than a pause.
    const QByteArray chunk(300, '7');
    constexpr int kChunks = 64;
    std::thread stream([&] {
        for (int i = 0; i < kChunks; ++i) {
            if (::write(peer, chunk.constData(), chunk.size()) != chunk.size())
                ADD_FAILURE() << "the stream could not be written: " << std::strerror(errno);
            QThread::msleep(2);
        }
    });
    const bool allDropped =
        application.waitFor([&] { return droppedBytes() == kChunks * chunk.size(); });
    stream.join();
    ASSERT_TRUE(allDropped) << log.lines.join(u'\n').toStdString();
    EXPECT_TRUE(application.barcodes.isEmpty()) << application.barcodes.size() << " barcodes";
    EXPECT_EQ(host.foregrounds, 0);

    write(peer, "A" + kTicket.toLatin1() + "\r\n");
    ASSERT_TRUE(application.waitFor([&] { return !application.barcodes.isEmpty(); }));
    EXPECT_EQ(application.barcodes, QStringList{kTicket});
}

class KeyboardScannerTest : public ScannerDevicesTest {
protected:
    KeyboardScannerTest() {
        scannerPath = devices.addKeyboard(kKeyboardScanner, 5);
        devices.addKeyboard(kKeyboard, 6);
    }

    // The scanner selection as the main window runs it, with keys read in the US layout and
    // the grab requests of the readers noted.
    ScannerSelection::Devices keyboardDevices() {
        ScannerSelection::Devices result = ScannerSelection::systemDevices();
        result.newInterceptor = [this](QObject* owner, ILogWriter& logWriter) {
            KeymapNames us;
            us.layout = QStringLiteral("us");
            auto backend = std::make_shared<UdevKeyboardBackend>(
                [this](int handle) {
                    grabs.push_back(handle);
                    return grabError;
                },
                KeyboardLayout::fromNames(us));
            return new TftRawInputInterceptor(owner, backend, &logWriter);
        };
        return result;
    }

    TftRawInputInterceptor& start(ScannerSelection& selection) {
        selection.run();
        TftRawInputInterceptor* interceptor = selection.Interceptor();
        EXPECT_NE(interceptor, nullptr);
        application.interceptor = interceptor;
        return *interceptor;
    }

    QString scannerPath;
    std::vector<int> grabs;
    int grabError = 0;
};

TEST_F(KeyboardScannerTest, AKeyboardScannerDeliversOneBarcode) {
    devices.replayEvents(QStringLiteral("/dev/input/event5"), evemuTyping(kTicket));
    ScannerSelection selection(&mainWindow, host, log, keyboardDevices());
    TftRawInputInterceptor& interceptor = start(selection);
    EXPECT_EQ(log.lines.filter(QStringLiteral("Current port COM =  [tampileur]")).size(), 5);

    ASSERT_EQ(interceptor.KeyBoards().size(), 2u);
    const TRawInputKeyBoard& scanner = interceptor.KeyBoards().front();
    EXPECT_EQ(scanner.Name, QStringLiteral(R"(\\?\HID#VID_2010&PID_7638#1-3:1.0#)"));
    EXPECT_EQ(scanner.SerialNum, QStringLiteral("1-3:1.0"));
    EXPECT_EQ(scanner.VendorName, QStringLiteral("ACME"));
    EXPECT_EQ(scanner.ProductName, QStringLiteral("Barcode Scanner"));
    ASSERT_EQ(interceptor.CapturedKeyboards().size(), 1u);
    EXPECT_EQ(interceptor.CapturedKeyboards().front().Name, scanner.Name);
    // Only the scanner is taken from the windows.
    EXPECT_EQ(grabs.size(), 1u);

    ASSERT_TRUE(application.waitFor([&] { return !application.barcodes.isEmpty(); }));
    EXPECT_EQ(application.barcodes, QStringList{kTicket});
    // Every key event of the scan was the scanner's: 19 keys pressed and released.
    ASSERT_TRUE(application.waitFor([&] { return application.handledRawInput == 38; }));
    EXPECT_TRUE(interceptor.Errors().isEmpty());
}

TEST_F(KeyboardScannerTest, ARefusedGrabIsNotedAndTheScannerStillRead) {
    grabError = EBUSY;
    devices.replayEvents(QStringLiteral("/dev/input/event5"), evemuTyping(kTicket));
    ScannerSelection selection(&mainWindow, host, log, keyboardDevices());
    TftRawInputInterceptor& interceptor = start(selection);
    EXPECT_EQ(interceptor.Errors(),
              QStringList{QStringLiteral("EVIOCGRAB on /dev/input/event5 failed: ") +
                          QString::fromLocal8Bit(std::strerror(EBUSY))});
    ASSERT_TRUE(application.waitFor([&] { return !application.barcodes.isEmpty(); }));
    EXPECT_EQ(application.barcodes, QStringList{kTicket});
}

TEST_F(KeyboardScannerTest, AnUnpluggedScannerIsNotCapturedAgain) {
    ScannerSelection selection(&mainWindow, host, log, keyboardDevices());
    TftRawInputInterceptor& interceptor = start(selection);
    int changes = 0;
    interceptor.OnKeyboardChange = [&](TftRawInputInterceptor*) {
        ++changes;
    };
    ASSERT_EQ(interceptor.CapturedKeyboards().size(), 1u);

    devices.unplug(scannerPath);
    ASSERT_TRUE(application.waitFor([&] { return changes == 1; }));
    EXPECT_TRUE(interceptor.CapturedKeyboards().empty());
    EXPECT_EQ(interceptor.KeyBoards().size(), 1u);

    // A device plugged in again gets a new node.
    devices.replugKeyboard(kKeyboardScanner, 7);
    ASSERT_TRUE(application.waitFor([&] { return changes >= 2; }));
    EXPECT_EQ(interceptor.KeyBoards().size(), 2u);
    EXPECT_TRUE(interceptor.CapturedKeyboards().empty());
    EXPECT_EQ(grabs.size(), 1u);
}

// What "udevadm trigger --action=add", "echo add > uevent" or a driver rebind sends for a keyboard
// that is already there.
TEST_F(KeyboardScannerTest, AnAddEventForACapturedScannerLeavesItCaptured) {
    // Typed a second after the node is opened, well after the add event below was handled.
    devices.replayEvents(QStringLiteral("/dev/input/event5"), evemuTyping(kTicket, 1));
    ScannerSelection selection(&mainWindow, host, log, keyboardDevices());
    TftRawInputInterceptor& interceptor = start(selection);
    int changes = 0;
    interceptor.OnKeyboardChange = [&](TftRawInputInterceptor*) {
        ++changes;
    };

    devices.uevent(scannerPath, "add");
    ASSERT_TRUE(application.waitFor([&] { return !application.barcodes.isEmpty(); }));
    EXPECT_EQ(application.barcodes, QStringList{kTicket});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(interceptor.CapturedKeyboards().size(), 1u);
    // Taken from the windows once, and never given back (closing the node gives it back).
    EXPECT_EQ(grabs.size(), 1u);
}

// The kernel keeps about ten keys unread per reader. A scanner types a whole ticket while the
// main thread does nothing else (it repaints, or the window comes to the front): here the test
// itself, which is the main thread, types it.
TEST_F(KeyboardScannerTest, KeysTypedWhileTheMainThreadStallsAreAllRead) {
    const std::unique_ptr<KeyboardNode> node =
        devices.serveKeyboard(QStringLiteral("/dev/input/event5"));
    ScannerSelection selection(&mainWindow, host, log, keyboardDevices());
    start(selection);

    node->type(typing(kTicket));
    ASSERT_TRUE(application.waitFor([&] { return !application.barcodes.isEmpty(); }));
    EXPECT_EQ(application.barcodes, QStringList{kTicket});
}

// The kernel dropped events of the scanner (SYN_DROPPED): what was typed of the scan under way
// is dropped, and the keys count as the keyboard reports them held.
TEST_F(KeyboardScannerTest, AfterLostEventsTheNextScanIsWholeAndShiftedRight) {
    const std::unique_ptr<KeyboardNode> node =
        devices.serveKeyboard(QStringLiteral("/dev/input/event5"));
    ScannerSelection selection(&mainWindow, host, log, keyboardDevices());
    start(selection);
    constexpr std::chrono::seconds kWait(20);

    // Half a scan with Shift held, whose release is lost.
    node->type(typing(QStringLiteral("12"), false));
    node->type({{KEY_LEFTSHIFT, true}});
    node->type(typing(QStringLiteral("ab"), false));
    node->lose({{KEY_LEFTSHIFT, false}});
    ASSERT_TRUE(node->waitForKeyStateReads(1, kWait));
    node->type(typing(kTicket));
    ASSERT_TRUE(application.waitFor([&] { return application.barcodes.size() == 1; }));
    EXPECT_EQ(application.barcodes.front(), kTicket);

    // Shift pressed among the lost events.
    node->lose({{KEY_LEFTSHIFT, true}});
    ASSERT_TRUE(node->waitForKeyStateReads(2, kWait));
    node->type(typing(QStringLiteral("ab"), false));
    node->type({{KEY_LEFTSHIFT, false}});
    node->type(typing(QStringLiteral("cd")));
    ASSERT_TRUE(application.waitFor([&] { return application.barcodes.size() == 2; }));
    EXPECT_EQ(application.barcodes.back(), QStringLiteral("ABcd"));
}

// Unplugged in the middle of a scan: nothing of it is delivered, and barcodes still go through.

TEST_F(ScannerDevicesTest, ASerialScannerUnpluggedInTheMiddleOfAScanDeliversNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hang up the serial port's terminal as an unplug does";
    const QString scanner = devices.addSerialPort(kSerialScanner, QStringLiteral("ttyACM3"), 3);
    ScannerSelection selection(&mainWindow, host, log);
    selection.run();
    ASSERT_TRUE(selection.ComPort()->Connected());
    const int peer = devices.serialPeer(QStringLiteral("/dev/ttyACM3"));
    ASSERT_GE(peer, 0);
    // The scanner goes away just after the port read the first half of a ticket.
    bool unplugged = false;
    QObject::connect(&selection.ComPort()->ComPort(), &SerialPort::readyRead, &mainWindow, [&] {
        if (std::exchange(unplugged, true))
            return;
        devices.hangUp(QStringLiteral("/dev/ttyACM3"));
        devices.unplug(scanner);
    });
    const int errorsBefore = static_cast<int>(log.lines.size());

    write(peer, "A" + kTicket.left(9).toLatin1());
    ASSERT_TRUE(application.waitFor([&] { return !selection.ComPort()->Connected(); }));
    // Whatever else the loss brings has had its chance to arrive.
    application.waitFor([] { return false; }, 1000);
    EXPECT_TRUE(application.barcodes.isEmpty()) << application.barcodes.join(u',').toStdString();
    // The loss is logged once.
    EXPECT_EQ(log.lines.mid(errorsBefore).size(), 1) << log.lines.join(u'\n').toStdString();

    postBarcode(kTicket);
    ASSERT_TRUE(application.waitFor([&] { return !application.barcodes.isEmpty(); }));
    EXPECT_EQ(application.barcodes, QStringList{kTicket});
}

TEST_F(KeyboardScannerTest, AScannerUnpluggedInTheMiddleOfAScanLeavesNothingForTheNextScanner) {
    const FakeDevices::UsbDevice secondScanner{QStringLiteral("1-5"),
                                               QStringLiteral("2010"),
                                               QStringLiteral("7639"),
                                               QStringLiteral("0100"),
                                               {},
                                               QStringLiteral("Barcode Scanner"),
                                               QStringLiteral("ACME")};
    devices.addKeyboard(secondScanner, 8);
    devices.replayEvents(QStringLiteral("/dev/input/event5"),
                         evemuTyping(kTicket.left(9), 0, false));
    devices.replayEvents(QStringLiteral("/dev/input/event8"), evemuTyping(kTicket));
    ScannerSelection selection(&mainWindow, host, log, keyboardDevices());
    TftRawInputInterceptor& interceptor = start(selection);
    int changes = 0;
    interceptor.OnKeyboardChange = [&](TftRawInputInterceptor*) {
        ++changes;
    };
    // The first nine keys of the scan, pressed and released.
    ASSERT_TRUE(application.waitFor([&] { return application.handledRawInput == 18; }));

    devices.unplug(scannerPath);
    ASSERT_TRUE(application.waitFor([&] { return changes == 1; }));
    EXPECT_TRUE(interceptor.CapturedKeyboards().empty());
    EXPECT_TRUE(application.barcodes.isEmpty()) << application.barcodes.join(u',').toStdString();

    // Another scanner, captured now, scans a whole ticket.
    interceptor.CaptureInputFromDevice(QStringLiteral(R"(\\?\HID#VID_2010&PID_7639)"), false);
    ASSERT_EQ(interceptor.CapturedKeyboards().size(), 1u);
    ASSERT_TRUE(application.waitFor([&] { return !application.barcodes.isEmpty(); }));
    EXPECT_EQ(application.barcodes, QStringList{kTicket});
}

} // namespace
