// Keyboard-style scanners on Windows: the keys of a keyboard being read reach its reader and
// never the program's own focused control, other keyboards' keys go on as typed, and a
// keyboard's keys give the characters of the session's layout. Under Wine every key comes from
// one virtual keyboard: the test's keyboards are told apart by the extra information their keys
// are sent with (SendInput), the seam the system's devices read the device handle through.

#include "platform/win32/devices/RawInputKeyboardBackend.h"
#include "platform/win32/devices/RawInputKeys.h"
#include "platform/win32/devices/RawInputReceiver.h"
#include "platform/win32/devices/Win32KeyTranslator.h"
#include "tests/support/ApplicationInTest.h"
#include "tests/support/TaggedKeyboards.h"

#include <QApplication>
#include <QLineEdit>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <vector>
#include <windows.h>

namespace {

constexpr int kWaitMs = 30000;
constexpr quintptr kScanner = TaggedRawInputDevices::kScanner;
constexpr quintptr kOtherKeyboard = TaggedRawInputDevices::kOtherKeyboard;

void type(const std::vector<WORD>& scanCodes, quintptr tag) {
    ASSERT_TRUE(typeTagged(scanCodes, tag));
}

class RawInputKeyboardsTest : public testing::Test {
protected:
    void SetUp() override {
        field_.show();
        field_.activateWindow();
        field_.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field_.hasFocus(); }, kWaitMs));
    }

    KeySink sinkInto(std::vector<KeyEvent>& events) {
        return {[&events](const KeyEvent& event) { events.push_back(event); },
                [](const HeldKeys&) {
                }};
    }

    ApplicationInTest<QApplication> application_;
    QLineEdit field_;
    RawInputKeyboardBackend backend_{std::make_shared<TaggedRawInputDevices>()};
};

TEST_F(RawInputKeyboardsTest, AReadKeyboardsKeysReachItsReaderAndNeverTheFocusedControl) {
    std::vector<KeyEvent> scanner;
    std::vector<KeyEvent> other;
    QStringList problems;
    const std::unique_ptr<QObject> scannerReader =
        backend_.readKeyboard(backend_.listKeyboards().at(0), sinkInto(scanner), problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(' ').toStdString();
    // "1", "2", Enter.
    type({0x02, 0x03, 0x1C}, kScanner);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanner.size() == 6; }, kWaitMs)) << scanner.size();
    EXPECT_EQ(scanner[0].code, 0x02);
    EXPECT_EQ(scanner[0].value, 1);
    EXPECT_EQ(scanner[1].code, 0x02);
    EXPECT_EQ(scanner[1].value, 0);
    EXPECT_EQ(scanner[5].code, 0x1C);
    // Another keyboard types into the focused control as ever.
    type({0x05, 0x06}, kOtherKeyboard);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field_.text() == QStringLiteral("45"); }, kWaitMs))
        << field_.text().toStdString();
    EXPECT_EQ(scanner.size(), 6u);
}

TEST_F(RawInputKeyboardsTest, AKeyboardNoLongerReadTypesAsAnyOther) {
    std::vector<KeyEvent> scanner;
    QStringList problems;
    backend_.readKeyboard(backend_.listKeyboards().at(0), sinkInto(scanner), problems).reset();
    type({0x02}, kScanner);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field_.text() == QStringLiteral("1"); }, kWaitMs))
        << field_.text().toStdString();
    EXPECT_TRUE(scanner.empty());
}

TEST_F(RawInputKeyboardsTest, TheExtendedPrefixMakesAKeyOfItsOwn) {
    EXPECT_EQ(RawInputKeys::keyCode(0x1C, RI_KEY_E0), 0x11C) << "keypad Enter";
    EXPECT_EQ(keyPrefix(RawInputKeys::keyCode(0x1C, RI_KEY_E0)), KeyPrefix::E0);
    EXPECT_EQ(keyPrefix(RawInputKeys::keyCode(0x1D, RI_KEY_E1)), KeyPrefix::E1) << "Pause";
    EXPECT_EQ(keyPrefix(RawInputKeys::keyCode(0x1C, RI_KEY_BREAK)), KeyPrefix::None);
}

struct CharacterCase {
    const char* why;
    std::vector<quint16> held; // pressed before, in order
    quint16 key;
    char16_t expected;
};

class KeyTranslatorTest : public RawInputKeyboardsTest,
                          public testing::WithParamInterface<CharacterCase> {};

// The session's layout under Xvfb is the US one.
TEST_P(KeyTranslatorTest, GivesTheLayoutsCharacter) {
    Win32KeyTranslator keys(::GetKeyboardLayout(0));
    for (const quint16 code : GetParam().held)
        keys.update(code, false);
    EXPECT_EQ(keys.character(GetParam().key), GetParam().expected) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTranslatorTest,
    testing::Values(CharacterCase{"a letter", {}, 0x1E, u'a'},
                    CharacterCase{"left Shift held", {0x2A}, 0x1E, u'A'},
                    CharacterCase{"right Shift held", {0x36}, 0x02, u'!'},
                    CharacterCase{"Caps Lock pressed once", {0x3A}, 0x1E, u'A'},
                    CharacterCase{"keypad 7 with Num Lock on from the start", {}, 0x47, u'7'},
                    CharacterCase{"Num Lock pressed: keypad 7 is Home", {0x45}, 0x47, 0},
                    CharacterCase{"Enter", {}, 0x1C, u'\r'},
                    CharacterCase{"keypad Enter", {}, 0x11C, u'\r'},
                    CharacterCase{"keypad slash", {}, 0x135, u'/'},
                    CharacterCase{"right Ctrl gives nothing", {}, 0x11D, 0}));

TEST_F(RawInputKeyboardsTest, ResynchronisingKeepsTheLocksAndTakesTheHeldKeys) {
    Win32KeyTranslator keys(::GetKeyboardLayout(0));
    keys.update(0x2A, false); // Shift, whose release is then lost
    HeldKeys none;
    keys.resynchronise(none);
    EXPECT_EQ(keys.character(0x1E), u'a');
    EXPECT_EQ(keys.character(0x47), u'7') << "Num Lock stays on";
    HeldKeys shift;
    shift.set(0x36);
    keys.resynchronise(shift);
    EXPECT_EQ(keys.character(0x1E), u'A');
}

} // namespace
