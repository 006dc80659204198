#include "capture/rules/BarcodeAssembly.h"
#include "capture/rules/RawInputNames.h"
#include "capture/rules/ScannerCatalogue.h"
#include "capture/rules/SerialBarcode.h"
#include "capture/rules/SerialScanFramer.h"

#include <QFile>
#include <QMultiMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TrimCase {
    const char* name;
    QByteArray received;
    const char* barcode;
};

class TrimSerialBarcodeTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimSerialBarcodeTest, DropsTheFirstCharacterAndEveryLineEnd) {
    EXPECT_EQ(TrimSerialBarcode(QString::fromLatin1(GetParam().received)),
              QString::fromLatin1(GetParam().barcode));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimSerialBarcodeTest,
    testing::Values(TrimCase{"PrefixAndLineEnd", "A123\r\n", "123"},
                    TrimCase{"LineEndsWhereverTheyStand", "X56\r78\n", "5678"},
                    TrimCase{"SingleByteGivesNothing", "A", ""},
                    TrimCase{"NothingGivesNothing", "", ""},
                    TrimCase{"FirstCharacterDroppedEvenWhenALineEnd", "\r12", "12"},
                    TrimCase{"SecondHalfOfASplitScan", "34\r\n", "4"},
                    TrimCase{"BytesAbove127KeepTheirCode", "A\xE9\xFF", "\xE9\xFF"}),
    [](const testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

struct FramingCase {
    const char* name;
    std::vector<QByteArray> reads; // what each read of the port gave; an empty one is a pause
    QList<QByteArray> scans;
    QList<qsizetype> droppedLines;
};

void PrintTo(const FramingCase& framingCase, std::ostream* out) {
    *out << framingCase.name;
}

class SerialScanFramerTest : public testing::TestWithParam<FramingCase> {};

TEST_P(SerialScanFramerTest, CutsTheStreamIntoScans) {
    SerialScanFramer framer;
    SerialScanFramer::Framed all;
    for (const QByteArray& read : GetParam().reads) {
        const SerialScanFramer::Framed framed =
            read.isEmpty() ? framer.pause() : framer.received(read);
        all.scans += framed.scans;
        all.droppedLines += framed.droppedLines;
    }
    EXPECT_EQ(all.scans, GetParam().scans);
    EXPECT_EQ(all.droppedLines, GetParam().droppedLines);
    EXPECT_FALSE(framer.pending());
}

const QByteArray kLongest = "A" + QByteArray(256, '7') + "\r\n";
const QByteArray kOverLong = "A" + QByteArray(257, '7') + "\r\n";
const QByteArray kPause;

INSTANTIATE_TEST_SUITE_P(
    Cases, SerialScanFramerTest,
    testing::Values(
        FramingCase{"ALineEndEndsTheScan", {"A123\r\n"}, {"A123\r\n"}, {}},
        FramingCase{"TwoScansBackToBack", {"A12\r\nB34\r\n"}, {"A12\r\n", "B34\r\n"}, {}},
        FramingCase{"LineEndOverTwoReads", {"A12\r", "\nB3", kPause}, {"A12\r\n", "B3"}, {}},
        // A carriage return or a line feed alone is part of the scan.
        FramingCase{"LoneLineEndCharacters", {"X56\r78\n", kPause}, {"X56\r78\n"}, {}},
        FramingCase{"APauseEndsAScan", {"X12", kPause, "34\r\n"}, {"X12", "34\r\n"}, {}},
        FramingCase{"ThePrefixAloneIsAScan", {"A", kPause}, {"A"}, {}},
        FramingCase{"TheLongestScan", {kLongest}, {kLongest}, {}},
        FramingCase{"AnOverLongLineIsDroppedToItsEnd",
                    {kOverLong + "B1\r\n"},
                    {"B1\r\n"},
                    {kOverLong.size()}},
        FramingCase{"AStreamWithoutEndIsDroppedToThePause",
                    {QByteArray(1000, '7'), QByteArray(1000, '8'), kPause, "A5\r\n"},
                    {"A5\r\n"},
                    {2000}}),
    [](const testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

const QString kScanner =
    QStringLiteral(R"(\\?\HID#VID_2010&PID_7638#1-3:1.0#{884b96c3-56ef-11d1-bc8c-00a0c91e2b8a})");
const QString kComposite = QStringLiteral(
    R"(\\?\HID#VID_046D&PID_C52B&MI_00&REV_1203#7&2a8c0d1f&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91e2b8a})");

TEST(RawInputNames, NormalizingDropsTheInterfaceClass) {
    EXPECT_EQ(NormalizeDeviceName(kScanner),
              QStringLiteral(R"(\\?\HID#VID_2010&PID_7638#1-3:1.0#)"));
    EXPECT_EQ(NormalizeDeviceName(QStringLiteral("no separator")), QStringLiteral("no separator"));
}

TEST(RawInputNames, ReadsTheFieldsOfAKeyboardName) {
    const QString name = NormalizeDeviceName(kComposite);
    EXPECT_EQ(SerialNum(name), QStringLiteral("7&2a8c0d1f&0&0000"));
    EXPECT_EQ(VendorID(name), 0x046D);
    EXPECT_EQ(ProductID(name), 0xC52B);
    EXPECT_TRUE(IsComposite(name));
    EXPECT_EQ(Revision(name), 0x1203);

    const QString scanner = NormalizeDeviceName(kScanner);
    EXPECT_EQ(SerialNum(scanner), QStringLiteral("1-3:1.0"));
    EXPECT_EQ(VendorID(scanner), 0x2010);
    EXPECT_EQ(ProductID(scanner), 0x7638);
    EXPECT_FALSE(IsComposite(scanner));
    EXPECT_EQ(Revision(scanner), 0);
}

TEST(RawInputNames, NamesWithoutTheMarkersReadAsZero) {
    const QString name = QStringLiteral(R"(\\?\ACPI#PNP0303#4&1d401fb5&0#)");
    EXPECT_EQ(VendorID(name), 0);
    EXPECT_EQ(ProductID(name), 0);
    EXPECT_EQ(SerialNum(name), QStringLiteral("4&1d401fb5&0"));
}

TEST(RawInputNames, MarkersAreComparedWithCase) {
    const QString lower = QStringLiteral(R"(\\?\hid#vid_2010&pid_7638&mi_00#x#)");
    EXPECT_EQ(VendorID(lower), 0);
    EXPECT_EQ(ProductID(lower), 0);
    EXPECT_FALSE(IsComposite(lower));
}

TEST(RawInputNames, NamesThatCannotBeReadFail) {
    // Fewer than two fields: no second-to-last one.
    EXPECT_THROW(SerialNum(QStringLiteral("no separator")), DeviceNameError);
    // "VID_" elsewhere than the fixed positions.
    EXPECT_THROW(VendorID(QStringLiteral(R"(\\?\HID#X#VID_2010#x#)")), DeviceNameError);
    EXPECT_THROW(ProductID(QStringLiteral(R"(\\?\HID#VID_2010&PID_76G8#x#)")), DeviceNameError);
    // A final "#" gives a final empty field.
    EXPECT_EQ(SerialNum(QStringLiteral("a#b#")), QStringLiteral("b"));
}

TEST(FindMatchStr, FirstItemContainingTheTextWithCase) {
    const QStringList items{QStringLiteral("abc"), QStringLiteral("xbcx")};
    EXPECT_EQ(FindMatchStr(items, QStringLiteral("bc")), 0);
    EXPECT_EQ(FindMatchStr(items, QStringLiteral("bcx")), 1);
    EXPECT_EQ(FindMatchStr(items, QStringLiteral("BC")), -1);
    EXPECT_EQ(FindMatchStr(items, QString()), -1);
    EXPECT_EQ(FindMatchStr({}, QStringLiteral("bc")), -1);
}

// The assembly state table: one event from a given state.
enum class From { Collecting, Pending };
enum class Key { Character, CarriageReturn, NoCharacter, KeyUp, PrefixedDown, PrefixedUp };
using Step = BarcodeAssembly::Step;

struct TransitionCase {
    const char* name;
    From from;
    Key key;
    Step step;
    int index;    // afterwards; the state starts with "12" stored at index 2
    bool pending; // afterwards
    const char* text;
};

class AssemblyTransitionTest : public testing::TestWithParam<TransitionCase> {};

TEST_P(AssemblyTransitionTest, FollowsTheStateTable) {
    const TransitionCase& c = GetParam();
    BarcodeAssembly assembly;
    assembly.keyEvent(false, false, u'1');
    assembly.keyEvent(false, false, u'2');
    if (c.from == From::Pending) {
        assembly.keyEvent(false, false, u'\r'); // index 0, pending
        assembly.keyEvent(false, false, u'7');  // cell 0, index 1
    }
    Step step = Step::None;
    switch (c.key) {
    case Key::Character:
        step = assembly.keyEvent(false, false, u'5');
        break;
    case Key::CarriageReturn:
        step = assembly.keyEvent(false, false, u'\r');
        break;
    case Key::NoCharacter:
        step = assembly.keyEvent(false, false, u'\0');
        break;
    case Key::KeyUp:
        step = assembly.keyEvent(true, false, u'\0');
        break;
    case Key::PrefixedDown:
        step = assembly.keyEvent(false, true, u'\r');
        break;
    case Key::PrefixedUp:
        step = assembly.keyEvent(true, true, u'\0');
        break;
    }
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(assembly.index(), c.index);
    EXPECT_EQ(assembly.deliveryPending(), c.pending);
    EXPECT_EQ(assembly.text(), QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AssemblyTransitionTest,
    testing::Values(
        TransitionCase{"CollectingCharacter", From::Collecting, Key::Character, Step::Stored, 3,
                       false, "125"},
        TransitionCase{"CollectingCarriageReturn", From::Collecting, Key::CarriageReturn,
                       Step::Terminated, 0, true, "12"},
        TransitionCase{"CollectingKeyUp", From::Collecting, Key::KeyUp, Step::None, 2, false, "12"},
        TransitionCase{"CollectingPrefixedKey", From::Collecting, Key::PrefixedDown, Step::None, 2,
                       false, "12"},
        TransitionCase{"CollectingKeyWithoutCharacter", From::Collecting, Key::NoCharacter,
                       Step::None, 2, false, "12"},
        TransitionCase{"PendingKeyUp", From::Pending, Key::KeyUp, Step::Completed, 1, false, "72"},
        TransitionCase{"PendingCharacter", From::Pending, Key::Character, Step::Stored, 2, true,
                       "75"},
        TransitionCase{"PendingCarriageReturn", From::Pending, Key::CarriageReturn,
                       Step::Terminated, 0, true, "72"},
        TransitionCase{"PendingPrefixedKeyDown", From::Pending, Key::PrefixedDown, Step::None, 1,
                       true, "72"},
        TransitionCase{"PendingPrefixedKeyUp", From::Pending, Key::PrefixedUp, Step::None, 1, true,
                       "72"},
        TransitionCase{"PendingKeyWithoutCharacter", From::Pending, Key::NoCharacter, Step::None, 1,
                       true, "72"}),
    [](const testing::TestParamInfo<TransitionCase>& info) {
        return std::string(info.param.name);
    });

TEST(BarcodeAssembly, ClearingEmptiesTheCellsAndKeepsIndexAndPending) {
    BarcodeAssembly assembly;
    assembly.keyEvent(false, false, u'1');
    assembly.keyEvent(false, false, u'\r');
    assembly.keyEvent(false, false, u'4');
    assembly.clear();
    EXPECT_EQ(assembly.text(), QString());
    EXPECT_EQ(assembly.index(), 1);
    EXPECT_TRUE(assembly.deliveryPending());
}

TEST(BarcodeAssembly, IgnoresCharactersBeyondTheBuffer) {
    BarcodeAssembly assembly;
    for (int i = 0; i < 300; ++i)
        assembly.keyEvent(false, false, static_cast<char16_t>(u'0' + i % 10));
    EXPECT_EQ(assembly.index(), BarcodeAssembly::kCells - 1);
    const QString text = assembly.text();
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.back(), QChar(u'5')); // the 256th character, '0' + 255 % 10
}

QString scannerUdevRule() {
    QFile file(QStringLiteral(TAMPILEUR_SCANNER_UDEV_RULE));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << TAMPILEUR_SCANNER_UDEV_RULE;
    return QString::fromUtf8(file.readAll());
}

// The udev rule gives access to every scanner of the catalogue, and keeps ModemManager from
// each serial one.
TEST(ScannerUdevRule, CoversEveryScannerOfTheCatalogue) {
    const QStringList rules = scannerUdevRule().split(QLatin1Char('\n'));
    const QRegularExpression ids(QStringLiteral("VID_([0-9A-F]{4})&PID_([0-9A-F]{4})"));
    const auto rulesFor = [&](const QString& subsystem, const QRegularExpressionMatch& id) {
        return rules.filter(QStringLiteral("SUBSYSTEM==\"%1\"").arg(subsystem))
            .filter(QStringLiteral("{idVendor}==\"%1\"").arg(id.captured(1).toLower()))
            .filter(QStringLiteral("{idProduct}==\"%1\"").arg(id.captured(2).toLower()));
    };
    for (const QString& entry : SerialScannerIds) {
        const QRegularExpressionMatch id = ids.match(entry);
        if (!id.hasMatch())
            continue; // a vendor driver's own name, the same device as another entry
        const QStringList ports = rulesFor(QStringLiteral("tty"), id);
        EXPECT_EQ(ports.filter(QStringLiteral("TAG+=\"uaccess\"")).size(), 1)
            << entry.toStdString();
        EXPECT_EQ(ports.filter(QStringLiteral("ENV{ID_MM_DEVICE_IGNORE}=\"1\"")).size(), 1)
            << entry.toStdString();
        EXPECT_EQ(rulesFor(QStringLiteral("usb"), id)
                      .filter(QStringLiteral("ENV{ID_MM_DEVICE_IGNORE}=\"1\""))
                      .size(),
                  1)
            << entry.toStdString();
    }
    const QRegularExpressionMatch keyboard = ids.match(HidScannerIds.front());
    ASSERT_TRUE(keyboard.hasMatch());
    EXPECT_EQ(rulesFor(QStringLiteral("input"), keyboard)
                  .filter(QStringLiteral("TAG+=\"uaccess\""))
                  .size(),
              1);
}

// The vendor and product ids of the catalogue's scanners, as "vvvv:pppp" in lower case.
QSet<QString> catalogueUsbIds() {
    const QRegularExpression ids(QStringLiteral("VID_([0-9A-F]{4})&PID_([0-9A-F]{4})"));
    QSet<QString> result;
    for (const QString& entry : SerialScannerIds + HidScannerIds) {
        const QRegularExpressionMatch id = ids.match(entry);
        if (id.hasMatch())
            result.insert((id.captured(1) + QLatin1Char(':') + id.captured(2)).toLower());
    }
    return result;
}

// The rules of a udev rules file that give a device to someone (the logged-in user's "uaccess"
// tag, a MODE, GROUP or OWNER) without being held to one scanner of the catalogue: each such rule
// must match, with "==" and a plain value (no pattern, no alternatives), the vendor and product
// ids of one catalogue scanner on the same device. Anything broader would hand every user the
// keystrokes of other keyboards or other serial devices.
QStringList grantsBeyondTheCatalogue(QString rulesText) {
    rulesText.replace(QLatin1String("\\\n"), QLatin1String(" ")); // continued lines
    const QRegularExpression pair(
        QStringLiteral(R"re(([A-Za-z_]+(?:\{[^}]*\})?)\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)")re"));
    // The keys that name one device's vendor and product ids together.
    const std::vector<std::pair<QString, QString>> idKeys = {
        {QStringLiteral("ATTRS{idVendor}"), QStringLiteral("ATTRS{idProduct}")},
        {QStringLiteral("ATTR{idVendor}"), QStringLiteral("ATTR{idProduct}")},
        {QStringLiteral("ENV{ID_VENDOR_ID}"), QStringLiteral("ENV{ID_MODEL_ID}")},
    };
    const QSet<QString> catalogue = catalogueUsbIds();
    QStringList beyond;
    for (const QString& rule : rulesText.split(QLatin1Char('\n'))) {
        if (rule.trimmed().startsWith(QLatin1Char('#')))
            continue;
        bool grants = false;
        QMultiMap<QString, QString> matches; // key == value, in lower case
        for (auto it = pair.globalMatch(rule); it.hasNext();) {
            const QRegularExpressionMatch item = it.next();
            const QString key = item.captured(1), op = item.captured(2), value = item.captured(3);
            const bool assigns =
                op == QLatin1String("=") || op == QLatin1String("+=") || op == QLatin1String(":=");
            if (op == QLatin1String("=="))
                matches.insert(key, value.toLower());
            else if (assigns &&
                     ((key == QLatin1String("TAG") && value.contains(QLatin1String("uaccess"))) ||
                      key == QLatin1String("MODE") || key == QLatin1String("GROUP") ||
                      key == QLatin1String("OWNER")))
                grants = true;
        }
        if (!grants)
            continue;
        const bool heldToAScanner =
            std::any_of(idKeys.begin(), idKeys.end(), [&](const auto& keys) {
                for (const QString& vendor : matches.values(keys.first))
                    for (const QString& product : matches.values(keys.second))
                        if (catalogue.contains(vendor + QLatin1Char(':') + product))
                            return true;
                return false;
            });
        if (!heldToAScanner)
            beyond.append(rule.trimmed());
    }
    return beyond;
}

TEST(ScannerUdevRule, GivesAccessToTheCatalogueScannersOnly) {
    const QStringList beyond = grantsBeyondTheCatalogue(scannerUdevRule());
    EXPECT_TRUE(beyond.isEmpty()) << beyond.join(QLatin1Char('\n')).toStdString();
}

struct AccessCase {
    const char* name;
    const char* rule;
    bool beyond;
};

class UdevAccessCheck : public testing::TestWithParam<AccessCase> {};

TEST_P(UdevAccessCheck, FindsAccessGivenBeyondTheCatalogue) {
    EXPECT_EQ(grantsBeyondTheCatalogue(QString::fromLatin1(GetParam().rule)).size(),
              GetParam().beyond ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, UdevAccessCheck,
    testing::Values(
        AccessCase{"OneScanner",
                   R"(SUBSYSTEM=="input", ATTRS{idVendor}=="2010", ATTRS{idProduct}=="7638", )"
                   R"(TAG+="uaccess")",
                   false},
        AccessCase{"NoAccessGiven",
                   R"(SUBSYSTEM=="usb", ATTR{idVendor}=="1234", ENV{ID_MM_DEVICE_IGNORE}="1")",
                   false},
        AccessCase{"EveryKeyboard",
                   R"(SUBSYSTEM=="input", ENV{ID_INPUT_KEYBOARD}=="1", TAG+="uaccess")", true},
        AccessCase{"VendorOnly", R"(SUBSYSTEM=="input", ATTRS{idVendor}=="2010", TAG+="uaccess")",
                   true},
        AccessCase{"ProductPattern",
                   R"(ATTRS{idVendor}=="2010", ATTRS{idProduct}=="76*", TAG+="uaccess")", true},
        AccessCase{"Alternatives",
                   R"(ATTRS{idVendor}=="2010|046d", ATTRS{idProduct}=="7638", MODE="0666")", true},
        AccessCase{"AnotherDevice",
                   R"(ATTRS{idVendor}=="046d", ATTRS{idProduct}=="c31c", GROUP="plugdev")", true},
        // The vendor of one scanner with the product of another is neither.
        AccessCase{"MixedIds", R"(ATTRS{idVendor}=="2010", ATTRS{idProduct}=="7777", MODE="0660")",
                   true},
        AccessCase{"Negated", R"(ATTRS{idVendor}!="2010", ATTRS{idProduct}!="7638", MODE="0666")",
                   true},
        // An attribute of one device and a property of another need not be the same device.
        AccessCase{"IdsOfDifferentKinds",
                   R"(ATTRS{idVendor}=="2010", ENV{ID_MODEL_ID}=="7638", TAG+="uaccess")", true},
        AccessCase{"ContinuedLine", "SUBSYSTEM==\"tty\", \\\n    OWNER=\"counter\"", true}),
    [](const testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.name); });

} // namespace
