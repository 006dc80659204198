#include "capture/ScannerSelection.h"

#include "capture/ScannerHost.h"
#include "capture/SerialScanner.h"
#include "capture/rules/ScannerCatalogue.h"
#include "platform/devices/ComPortLookup.h"
#include "tests/support/CaptureTestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class FakeHost final : public ScannerHost {
public:
    bool minimised = false;
    QStringList calls;

    bool isIconic() const override { return minimised; }
    void hideTrayIcon() override { calls.append(QStringLiteral("HideTrayIcon")); }
    bool forceForegroundWindow() override {
        calls.append(QStringLiteral("ForceForegroundWindow"));
        return true;
    }
};

// Answers the catalogue's entries from a table, noting what was asked.
class FakeLookup final : public ComPortLookup {
public:
    FakeLookup(QMap<QString, QString> ports, QStringList& asked)
        : ports_(std::move(ports))
        , asked_(asked) {}
    QString GetComPortForDeviceId(const QString& DeviceId) override {
        asked_.append(DeviceId);
        return ports_.value(DeviceId);
    }

private:
    QMap<QString, QString> ports_;
    QStringList& asked_;
};

class ScannerSelectionTest : public testing::Test {
protected:
    ScannerSelectionTest() {
        keyboards->keyboards = {FakeKeyboardBackend::keyboard(
            QStringLiteral(R"(\\?\HID#VID_2010&PID_7638#1-3:1.0#{x})"), 7,
            QStringLiteral("/dev/input/event7"))};
    }

    ScannerSelection::Devices devices(bool deviceLayer, QMap<QString, QString> ports = {}) {
        ScannerSelection::Devices result;
        result.openLookup = [=, this](ILogWriter&) -> std::unique_ptr<ComPortLookup> {
            if (!deviceLayer)
                return nullptr;
            return std::make_unique<FakeLookup>(ports, asked);
        };
        result.newInterceptor = [this](QObject* owner, ILogWriter& log) {
            return new TftRawInputInterceptor(owner, keyboards, &log);
        };
        return result;
    }

    QStringList noPortLines(int count) {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines.append(QStringLiteral("DEBUG Current port COM =  [tampileur]"));
        return lines;
    }

    QObject mainWindow;
    FakeHost host;
    RecordingLog log;
    QStringList asked;
    std::shared_ptr<FakeKeyboardBackend> keyboards = std::make_shared<FakeKeyboardBackend>();
};

TEST_F(ScannerSelectionTest, WithoutTheDeviceLayerTheKeyboardScannersAreCaptured) {
    ScannerSelection selection(&mainWindow, host, log, devices(false));
    selection.run();
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("ERROR LoadSetupAPI = false [tampileur]")});
    EXPECT_FALSE(selection.IsDeviceIntercepted());
    ASSERT_NE(selection.Interceptor(), nullptr);
    EXPECT_EQ(selection.Interceptor()->parent(), &mainWindow);
    EXPECT_EQ(selection.Interceptor()->CapturedKeyboards().size(), 1u);
}

TEST_F(ScannerSelectionTest, WithoutSerialScannerEveryEntryIsLoggedAndKeyboardsCaptured) {
    ScannerSelection selection(&mainWindow, host, log, devices(true));
    selection.run();
    EXPECT_EQ(asked, SerialScannerIds);
    EXPECT_EQ(log.lines, noPortLines(5));
    EXPECT_EQ(selection.CurrentCOMPort(), QString());
    ASSERT_NE(selection.Interceptor(), nullptr);
    EXPECT_EQ(selection.Interceptor()->TargetWindowHandle(), &mainWindow);
    EXPECT_EQ(keyboards->readers.size(), 1u);
}

TEST_F(ScannerSelectionTest, TheFirstEntryWithAPortWinsEvenWhenThePortDoesNotOpen) {
    const QString missing = QStringLiteral("/dev/ttyTampileurMissing");
    ScannerSelection selection(
        &mainWindow, host, log,
        devices(true, {{SerialScannerIds.at(1), missing}, {SerialScannerIds.at(3), "/dev/other"}}));
    selection.run();
    EXPECT_EQ(asked, SerialScannerIds.mid(0, 2));
    ASSERT_GE(log.lines.size(), 3);
    EXPECT_EQ(log.lines.mid(0, 2),
              (QStringList{QStringLiteral("DEBUG Current port COM =  [tampileur]"),
                           QStringLiteral("DEBUG Current port COM = ") + missing +
                               QStringLiteral(" [tampileur]")}));
    // The failed opening is the port's error, logged as such.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^DEBUG \\d+ - .+ - .+ \\[tampileur\\]$"))
                    .match(log.lines.at(2))
                    .hasMatch())
        << log.lines.at(2).toStdString();
    EXPECT_TRUE(selection.IsDeviceIntercepted());
    EXPECT_EQ(selection.CurrentCOMPort(), missing);
    EXPECT_EQ(selection.Interceptor(), nullptr);
    EXPECT_TRUE(keyboards->readers.empty());
}

TEST_F(ScannerSelectionTest, AFailingInterceptorReachesTheCaller) {
    keyboards->listFails = true;
    ScannerSelection selection(&mainWindow, host, log, devices(true));
    EXPECT_THROW(selection.run(), ENotSupportedException);
    EXPECT_EQ(selection.Interceptor(), nullptr);
}

TEST_F(ScannerSelectionTest, ReleasingTheComPortLeavesNone) {
    ScannerSelection selection(&mainWindow, host, log, devices(true));
    ASSERT_NE(selection.ComPort(), nullptr);
    selection.releaseComPort();
    EXPECT_EQ(selection.ComPort(), nullptr);
    selection.releaseComPort();
    EXPECT_EQ(selection.ComPort(), nullptr);
}

class SerialScannerTest : public testing::Test {
protected:
    FakeHost host;
    RecordingLog log;
    ApplicationSide application;
    SerialScanner scanner{host, log};
};

TEST_F(SerialScannerTest, ABarcodeBringsTheWindowBackAndIsPosted) {
    host.minimised = true;
    scanner.ComPortRxChar(QByteArray("A123\r\n"));
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("HideTrayIcon"),
                                       QStringLiteral("ForceForegroundWindow")}));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(application.barcodes, QStringList{QStringLiteral("123")});
    EXPECT_EQ(scanner.barcode(), QStringLiteral("123"));
}

TEST_F(SerialScannerTest, AnEmptyBarcodeIsPostedToo) {
    scanner.ComPortRxChar(QByteArray("A"));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("ForceForegroundWindow")});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(application.barcodes, QStringList{QString()});
}

TEST_F(SerialScannerTest, PortErrorsAreLoggedAsNumberAndMessages) {
    scanner.ComPortException(13, QStringLiteral("Unable to open com port"),
                             QStringLiteral("Permission denied"));
    EXPECT_EQ(log.lines,
              QStringList{QStringLiteral(
                  "DEBUG 13 - Unable to open com port - Permission denied [tampileur]")});
}

} // namespace
