#include "capture/ftRawInputInterceptor.h"
#include "capture/rules/RawInputNames.h"
#include "capture/rules/ScannerCatalogue.h"
#include "tests/support/CaptureTestSupport.h"

#include <QKeyEvent>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <string>

namespace {

const QString kScannerName =
    QStringLiteral(R"(\\?\HID#VID_2010&PID_7638#1-3:1.0#{884b96c3-56ef-11d1-bc8c-00a0c91e2b8a})");
const QString kKeyboardName = QStringLiteral(
    R"(\\?\HID#VID_046D&PID_C31C&MI_00#1-4:1.0#{884b96c3-56ef-11d1-bc8c-00a0c91e2b8a})");
constexpr quintptr kScannerHandle = 0xD045;
constexpr quintptr kKeyboardHandle = 0xD041;
const QString kScannerNode = QStringLiteral("/dev/input/event5");

// A scanner and an ordinary keyboard; the scanner captured as the scanner selection does it.
class InterceptorTest : public testing::Test {
protected:
    InterceptorTest() {
        backend->keyboards = {
            FakeKeyboardBackend::keyboard(kKeyboardName, kKeyboardHandle,
                                          QStringLiteral("/dev/input/event1")),
            FakeKeyboardBackend::keyboard(kScannerName, kScannerHandle, kScannerNode)};
        interceptor = std::make_unique<TftRawInputInterceptor>(nullptr, backend, &log);
        application.interceptor = interceptor.get();
        interceptor->Start();
        for (const QString& entry : HidScannerIds)
            interceptor->CaptureInputFromDevice(entry, false);
    }

    // The scanner's key event as its node gives it; delivered through the application.
    void scannerKey(quint16 code, qint32 value) {
        ASSERT_EQ(backend->readers.count(kScannerNode), 1u) << "the scanner is not read";
        backend->readers.at(kScannerNode).key(KeyEvent{code, value});
        ApplicationSide::deliverPosted();
    }
    void tap(quint16 code) {
        scannerKey(code, 1);
        scannerKey(code, 0);
    }
    // Digits and letters of the US layout, "\n" for Enter.
    void type(const std::string& text) {
        for (const char c : text)
            tap(codeOf(c));
    }
    static quint16 codeOf(char c) {
        static const std::string row = "1234567890";
        if (c == '\n')
            return KEY_ENTER;
        return static_cast<quint16>(KEY_1 + row.find(c));
    }

    std::shared_ptr<FakeKeyboardBackend> backend = std::make_shared<FakeKeyboardBackend>();
    RecordingLog log;
    ApplicationSide application;
    std::unique_ptr<TftRawInputInterceptor> interceptor;
};

TEST_F(InterceptorTest, ListsTheKeyboardsWithWhatTheirNamesTell) {
    const auto& keyboards = interceptor->KeyBoards();
    ASSERT_EQ(keyboards.size(), 2u);
    const TRawInputKeyBoard& composite = keyboards.at(0);
    EXPECT_EQ(composite.Name, NormalizeDeviceName(kKeyboardName));
    EXPECT_EQ(composite.SerialNum, QStringLiteral("1-4:1.0"));
    EXPECT_EQ(composite.VendorID, 0x046D);
    EXPECT_EQ(composite.ProductID, 0xC31C);
    EXPECT_TRUE(composite.IsComposite);
    EXPECT_EQ(composite.VendorName, QStringLiteral("ACME"));
    EXPECT_EQ(composite.ProductName, QStringLiteral("ACME Scanner Keyboard"));
    EXPECT_EQ(keyboards.at(1).ProductName, QStringLiteral("Scanner"));
    EXPECT_EQ(interceptor->Status(), QStringLiteral("SuccessFully Registered"));
}

TEST_F(InterceptorTest, CapturesTheScannerOnceByItsCatalogueEntry) {
    ASSERT_EQ(interceptor->CapturedKeyboards().size(), 1u);
    EXPECT_EQ(interceptor->CapturedKeyboards().front().Name, NormalizeDeviceName(kScannerName));
    EXPECT_EQ(interceptor->CapturedKeyboards().front().DeviceHandle, kScannerHandle);
    EXPECT_EQ(backend->readers.size(), 1u);
    // Capturing the same text again leaves one entry.
    interceptor->CaptureInputFromDevice(HidScannerIds.front(), false);
    EXPECT_EQ(interceptor->CapturedKeyboards().size(), 1u);
}

TEST(InterceptorCapture, MatchesNamesWithCase) {
    auto backend = std::make_shared<FakeKeyboardBackend>();
    const QString lower = QStringLiteral(R"(\\?\hid#vid_2010&pid_7638#1-1:1.0#{x})");
    const QString upper = QStringLiteral(R"(\\?\HID#VID_2010&PID_7638#1-2:1.0#{x})");
    backend->keyboards = {FakeKeyboardBackend::keyboard(lower, 1, QStringLiteral("/dev/a")),
                          FakeKeyboardBackend::keyboard(upper, 2, QStringLiteral("/dev/b")),
                          FakeKeyboardBackend::keyboard(upper, 3, QStringLiteral("/dev/c"))};
    RecordingLog log;
    TftRawInputInterceptor interceptor(nullptr, backend, &log);
    interceptor.CaptureInputFromDevice(HidScannerIds.front(), false);
    ASSERT_EQ(interceptor.CapturedKeyboards().size(), 1u);
    EXPECT_EQ(interceptor.CapturedKeyboards().front().DeviceHandle, 2u);
    interceptor.CaptureInputFromDevice(QStringLiteral("vid_2010"), false);
    EXPECT_EQ(interceptor.CapturedKeyboards().back().DeviceHandle, 1u);
    interceptor.StopCapturingDevice(NormalizeDeviceName(lower).toUpper());
    EXPECT_EQ(interceptor.CapturedKeyboards().size(), 1u);
}

TEST_F(InterceptorTest, PostsTheBarcodeAtTheEnterKeyUp) {
    type("123");
    scannerKey(KEY_ENTER, 1);
    EXPECT_TRUE(application.barcodes.isEmpty());
    EXPECT_FALSE(interceptor->SkipLegacy());
    scannerKey(KEY_ENTER, 0);
    EXPECT_EQ(application.barcodes, QStringList{QStringLiteral("123")});
    EXPECT_EQ(interceptor->barCode2(), QStringLiteral("123"));
    EXPECT_EQ(application.handledRawInput, 8);
}

TEST_F(InterceptorTest, KeypadEnterNeitherStoresNorEnds) {
    type("123");
    tap(KEY_KPENTER);
    EXPECT_TRUE(application.barcodes.isEmpty());
    EXPECT_EQ(interceptor->barCodeIndex(), 3);
}

TEST_F(InterceptorTest, LoneEnterPostsAnEmptyBarcode) {
    type("\n");
    EXPECT_EQ(application.barcodes, QStringList{QString()});
}

TEST_F(InterceptorTest, WithoutClearingAShorterScanKeepsTheEndOfTheLongerOne) {
    type("12345\n");
    type("99\n");
    EXPECT_EQ(application.barcodes,
              (QStringList{QStringLiteral("12345"), QStringLiteral("99345")}));
}

TEST_F(InterceptorTest, ClearingBetweenScansDeliversEachWhole) {
    type("12345\n");
    interceptor->ClearBarCode();
    type("99\n");
    EXPECT_EQ(application.barcodes, (QStringList{QStringLiteral("12345"), QStringLiteral("99")}));
    EXPECT_EQ(interceptor->barCode2(), QStringLiteral("99"));
    interceptor->ClearBarCode();
    EXPECT_EQ(interceptor->barCode2(), QString());
}

TEST_F(InterceptorTest, ClearingMidScanEmptiesWhatWasTyped) {
    type("12");
    interceptor->ClearBarCode();
    EXPECT_EQ(interceptor->barCodeIndex(), 2);
    type("3\n");
    EXPECT_EQ(application.barcodes, QStringList{QString()});
}

TEST_F(InterceptorTest, KeyDownAfterTheEnterKeyDownGoesToTheFirstCell) {
    type("123");
    scannerKey(KEY_ENTER, 1);
    scannerKey(KEY_4, 1);
    scannerKey(KEY_ENTER, 0);
    EXPECT_EQ(application.barcodes, QStringList{QStringLiteral("423")});
}

TEST_F(InterceptorTest, CharactersBeyondThe256thAreIgnored) {
    std::string digits;
    for (int i = 0; i < 300; ++i)
        digits += static_cast<char>('0' + i % 10);
    type(digits + "\n");
    ASSERT_EQ(application.barcodes.size(), 1);
    EXPECT_EQ(application.barcodes.front(), QString::fromStdString(digits.substr(0, 256)));
}

TEST_F(InterceptorTest, ShiftAndKeypadActAsTheScannerTypedThem) {
    scannerKey(KEY_LEFTSHIFT, 1);
    tap(KEY_A);
    scannerKey(KEY_LEFTSHIFT, 0);
    tap(KEY_A);
    tap(KEY_KP7);
    type("\n");
    EXPECT_EQ(application.barcodes, QStringList{QStringLiteral("Aa7")});
}

TEST_F(InterceptorTest, AutorepeatIsAKeyDown) {
    scannerKey(KEY_1, 1);
    scannerKey(KEY_1, 2);
    scannerKey(KEY_1, 0);
    type("\n");
    EXPECT_EQ(application.barcodes, QStringList{QStringLiteral("11")});
}

TEST_F(InterceptorTest, OtherKeyboardsAreNeitherStoredNorConsumed) {
    scannerKey(KEY_1, 1);
    EXPECT_TRUE(interceptor->SkipLegacy());
    RawKeyboardInput other;
    other.hDevice = kKeyboardHandle;
    other.MakeCode = KEY_2;
    EXPECT_FALSE(interceptor->AppMsg_WMINPUT(other));
    EXPECT_FALSE(interceptor->SkipLegacy());
    scannerKey(KEY_1, 0);
    type("\n");
    EXPECT_EQ(application.barcodes, QStringList{QStringLiteral("1")});
}

TEST_F(InterceptorTest, TheProgramsOwnKeyEventsPass) {
    scannerKey(KEY_1, 1);
    ASSERT_TRUE(interceptor->SkipLegacy());
    for (const QEvent::Type type :
         {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride}) {
        QKeyEvent key(type, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
        EXPECT_FALSE(interceptor->AppMsgHandler(&key)) << type;
    }
}

TEST_F(InterceptorTest, AnUnpluggedScannerIsNotCapturedAgain) {
    int changes = 0;
    interceptor->OnKeyboardChange = [&](TftRawInputInterceptor*) {
        ++changes;
    };
    const KeyboardDevice scanner = backend->keyboards.at(1);
    backend->keyboards.pop_back();
    backend->unplugged(scanner);
    EXPECT_TRUE(interceptor->CapturedKeyboards().empty());
    EXPECT_TRUE(backend->readers.empty());
    EXPECT_EQ(interceptor->KeyBoards().size(), 1u);

    backend->keyboards.push_back(scanner);
    backend->arrived(scanner);
    EXPECT_TRUE(interceptor->CapturedKeyboards().empty());
    EXPECT_EQ(interceptor->KeyBoards().size(), 2u);
    EXPECT_EQ(changes, 2);
}

TEST_F(InterceptorTest, AutoReConnectCapturesTheSameNameAgain) {
    const QString name = NormalizeDeviceName(kScannerName);
    interceptor->CaptureInputFromDevice(name, true);
    const KeyboardDevice scanner = backend->keyboards.at(1);
    backend->unplugged(scanner);
    ASSERT_TRUE(interceptor->CapturedKeyboards().empty());
    backend->arrived(scanner);
    ASSERT_EQ(interceptor->CapturedKeyboards().size(), 1u);
    type("5\n");
    EXPECT_EQ(application.barcodes, QStringList{QStringLiteral("5")});
}

TEST_F(InterceptorTest, ReadingProblemsGoToErrorsAndTheLog) {
    backend->readProblems = {QStringLiteral("EVIOCGRAB on /dev/input/event1 failed: busy")};
    interceptor->CaptureInputFromDevice(QStringLiteral("VID_046D"), false);
    EXPECT_EQ(interceptor->Errors(), backend->readProblems);
    EXPECT_TRUE(log.lines.contains(
        QStringLiteral("DEBUG EVIOCGRAB on /dev/input/event1 failed: busy [tampileur]")));
}

TEST(InterceptorCreation, FailsWhenTheKeyboardsCannotBeListed) {
    auto backend = std::make_shared<FakeKeyboardBackend>();
    backend->listFails = true;
    EXPECT_THROW(TftRawInputInterceptor(nullptr, backend), ENotSupportedException);
}

TEST(InterceptorCreation, FailsOnAKeyboardNameWithoutItsFields) {
    auto backend = std::make_shared<FakeKeyboardBackend>();
    backend->keyboards = {FakeKeyboardBackend::keyboard(QStringLiteral("plain"), 1, {})};
    EXPECT_THROW(TftRawInputInterceptor(nullptr, backend), DeviceNameError);
}

} // namespace
