#include "platform/devices/KeyEvent.h"
#include "platform/linux/devices/KeyboardLayout.h"
#include "platform/linux/devices/KeymapConfiguration.h"
#include "platform/linux/devices/UsbDeviceNames.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

TEST(UsbDeviceNames, HardwareIdInUpperCaseHexadecimal) {
    EXPECT_EQ(UsbDeviceNames::hardwareId(QStringLiteral("05f9"), QStringLiteral("4002"),
                                         QStringLiteral("1428")),
              QStringLiteral(R"(USB\VID_05F9&PID_4002&REV_1428)"));
    EXPECT_EQ(UsbDeviceNames::hardwareId(QStringLiteral("6666"), QStringLiteral("7777"),
                                         QStringLiteral("1")),
              QStringLiteral(R"(USB\VID_6666&PID_7777&REV_0001)"));
}

TEST(UsbDeviceNames, NoHardwareIdFromUnreadableAttributes) {
    EXPECT_EQ(UsbDeviceNames::hardwareId(QString(), QStringLiteral("4002"), QStringLiteral("0")),
              QString());
    EXPECT_EQ(UsbDeviceNames::hardwareId(QStringLiteral("05f9"), QStringLiteral("40021"),
                                         QStringLiteral("0")),
              QString());
    EXPECT_EQ(UsbDeviceNames::hardwareId(QStringLiteral("05g9"), QStringLiteral("4002"),
                                         QStringLiteral("0")),
              QString());
}

TEST(UsbDeviceNames, RawInputKeyboardNames) {
    EXPECT_EQ(UsbDeviceNames::rawInputKeyboardName(0x2010, 0x7638, std::nullopt,
                                                   QStringLiteral("1-3:1.0")),
              QStringLiteral(
                  R"(\\?\HID#VID_2010&PID_7638#1-3:1.0#{884b96c3-56ef-11d1-bc8c-00a0c91e2b8a})"));
    EXPECT_EQ(
        UsbDeviceNames::rawInputKeyboardName(0x46d, 0xc52b, 1, QStringLiteral("1-4:1.1")),
        QStringLiteral(
            R"(\\?\HID#VID_046D&PID_C52B&MI_01#1-4:1.1#{884b96c3-56ef-11d1-bc8c-00a0c91e2b8a})"));
}

TEST(KeymapConfiguration, ReadsTheSystemKeyboardFile) {
    const auto names = KeymapConfiguration::parse("# KEYBOARD CONFIGURATION FILE\n"
                                                  "XKBMODEL=\"pc105\"\n"
                                                  "XKBLAYOUT='fr'\n"
                                                  "XKBVARIANT=\"\"\n"
                                                  "XKBOPTIONS=\"compose:ralt\"\n"
                                                  "BACKSPACE=\"guess\"\n");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->rules, QStringLiteral("evdev"));
    EXPECT_EQ(names->model, QStringLiteral("pc105"));
    EXPECT_EQ(names->layout, QStringLiteral("fr"));
    EXPECT_EQ(names->variant, QString());
    EXPECT_EQ(names->options, QStringLiteral("compose:ralt"));
}

TEST(KeymapConfiguration, NoLayoutNoConfiguration) {
    EXPECT_FALSE(KeymapConfiguration::parse("XKBMODEL=pc105\n# XKBLAYOUT=fr\n"));
}

TEST(KeyPrefix, KeysAPcKeyboardPrefixes) {
    for (const quint16 code :
         {KEY_KPENTER, KEY_KPSLASH, KEY_RIGHTCTRL, KEY_RIGHTALT, KEY_HOME, KEY_END, KEY_PAGEUP,
          KEY_PAGEDOWN, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_INSERT, KEY_DELETE, KEY_LEFTMETA,
          KEY_RIGHTMETA, KEY_COMPOSE})
        EXPECT_EQ(keyPrefix(code), KeyPrefix::E0) << code;
    EXPECT_EQ(keyPrefix(KEY_PAUSE), KeyPrefix::E1);
    for (const quint16 code : {KEY_ENTER, KEY_1, KEY_KP1, KEY_LEFTCTRL, KEY_LEFTALT, KEY_A})
        EXPECT_EQ(keyPrefix(code), KeyPrefix::None) << code;
}

class UsKeyboard : public testing::Test {
protected:
    static std::shared_ptr<const KeyboardLayout> us() {
        KeymapNames names;
        names.layout = QStringLiteral("us");
        return KeyboardLayout::fromNames(names);
    }
    XkbKeyTranslator keys{us()};

    void press(quint16 code) { keys.update(code, false); }
    void release(quint16 code) { keys.update(code, true); }
};

TEST_F(UsKeyboard, DigitsLettersAndEnter) {
    EXPECT_EQ(keys.character(KEY_1), u'1');
    EXPECT_EQ(keys.character(KEY_A), u'a');
    EXPECT_EQ(keys.character(KEY_ENTER), u'\r');
    EXPECT_EQ(keys.character(KEY_LEFTSHIFT), u'\0');
}

TEST_F(UsKeyboard, ShiftActsWhileHeld) {
    press(KEY_LEFTSHIFT);
    EXPECT_EQ(keys.character(KEY_A), u'A');
    EXPECT_EQ(keys.character(KEY_1), u'!');
    release(KEY_LEFTSHIFT);
    EXPECT_EQ(keys.character(KEY_A), u'a');
}

TEST_F(UsKeyboard, CapsLockActsUntilPressedAgain) {
    press(KEY_CAPSLOCK);
    release(KEY_CAPSLOCK);
    EXPECT_EQ(keys.character(KEY_A), u'A');
    press(KEY_CAPSLOCK);
    release(KEY_CAPSLOCK);
    EXPECT_EQ(keys.character(KEY_A), u'a');
}

TEST_F(UsKeyboard, KeypadTypesDigitsWithNumLockOn) {
    EXPECT_EQ(keys.character(KEY_KP1), u'1');
    press(KEY_NUMLOCK);
    release(KEY_NUMLOCK);
    EXPECT_EQ(keys.character(KEY_KP1), u'\0');
}

TEST(KeyboardLayout, UnknownLayoutDoesNotCompile) {
    KeymapNames names;
    names.layout = QStringLiteral("no-such-layout");
    EXPECT_EQ(KeyboardLayout::fromNames(names), nullptr);
}

} // namespace
