#include "CaptureTestSupport.h"
#include "FakeDevices.h"
#include "KeyboardBackend.h"
#include "ScannerCatalogue.h"
#include "ScannerHost.h"
#include "ScannerSelection.h"
#include "SerialScanner.h"
#include "ftRawInputInterceptor.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

namespace {

const QString kTicket = QStringLiteral("123456789012345678");

class FakeHost final : public IScannerHost {
public:
    int foregrounds = 0;
    bool IsIconic() const override { return false; }
    void HideTrayIcon() override {}
    bool ForceForegroundWindow() override {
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
    TScannerSelection selection(&mainWindow, host, log);
    selection.Run();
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

    selection.ReleaseComPort();
    EXPECT_EQ(selection.ComPort(), nullptr);
}

// The key events of a scan in evemu's form: each key pressed and released, with the
// synchronisation reports a keyboard sends.
QByteArray typed(const QString& digits) {
    QByteArray events;
    double time = 0;
    const auto event = [&](int type, int code, int value) {
        events += QStringLiteral("E: %1 %2 %3 %4\n")
                      .arg(time, 0, 'f', 6)
                      .arg(type, 4, 16, QLatin1Char('0'))
                      .arg(code, 4, 16, QLatin1Char('0'))
                      .arg(value, 4, 16, QLatin1Char('0'))
                      .toLatin1();
    };
    const auto key = [&](int code) {
        for (const int value : {1, 0}) {
            event(EV_KEY, code, value);
            event(EV_SYN, SYN_REPORT, 0);
            time += 0.001;
        }
    };
    for (const QChar digit : digits)
        key(digit == u'0' ? KEY_0 : KEY_1 + digit.digitValue() - 1);
    key(KEY_ENTER);
    return events;
}

class KeyboardScannerTest : public ScannerDevicesTest {
protected:
    KeyboardScannerTest() {
        scannerPath = devices.addKeyboard(kKeyboardScanner, 5);
        devices.addKeyboard(kKeyboard, 6);
    }

    // The scanner selection as the main window runs it, with keys read in the US layout and
    // the grab requests of the readers noted.
    TScannerSelection::Devices keyboardDevices() {
        TScannerSelection::Devices result = TScannerSelection::systemDevices();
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

    TftRawInputInterceptor& start(TScannerSelection& selection) {
        selection.Run();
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
    devices.replayEvents(QStringLiteral("/dev/input/event5"), typed(kTicket));
    TScannerSelection selection(&mainWindow, host, log, keyboardDevices());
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
    devices.replayEvents(QStringLiteral("/dev/input/event5"), typed(kTicket));
    TScannerSelection selection(&mainWindow, host, log, keyboardDevices());
    TftRawInputInterceptor& interceptor = start(selection);
    EXPECT_EQ(interceptor.Errors(),
              QStringList{QStringLiteral("EVIOCGRAB on /dev/input/event5 failed: ") +
                          QString::fromLocal8Bit(std::strerror(EBUSY))});
    ASSERT_TRUE(application.waitFor([&] { return !application.barcodes.isEmpty(); }));
    EXPECT_EQ(application.barcodes, QStringList{kTicket});
}

TEST_F(KeyboardScannerTest, AnUnpluggedScannerIsNotCapturedAgain) {
    TScannerSelection selection(&mainWindow, host, log, keyboardDevices());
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

} // namespace
