/*
 * Looks up serial scanners by hardware ID among simulated USB devices and checks which /dev node
 * comes back. The parameterised test builds the ports of one LookupCase in a FakeDevices, writes
 * lock files for those that ask for one, then opens a ComPortLookup on that lock folder and
 * queries it once. The order of the ports matters, because the last matching terminal that no live
 * process holds wins. A lookup that finds nothing must still report no problem.
 */
#include "platform/devices/ComPortLookup.h"

#include "capture/rules/ScannerCatalogue.h"
#include "tests/support/FakeDevices.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Live puts the test's own process id in the lock file, Stale an id that no process has, and None
// writes no file.
enum class Lock { None, Live, Stale };

struct Port {
    const char* usbPort;
    const char* idVendor;
    const char* idProduct;
    const char* bcdDevice;
    const char* node; // under /dev
    Lock lock = Lock::None;
    bool terminal = true;
    const char* serial = "";
};

struct LookupCase {
    const char* name;
    std::vector<Port> ports;
    QString deviceId;
    const char* expected;
};

class ComPortLookupTest : public testing::TestWithParam<LookupCase> {};

// A process id no process has (above the largest the kernel hands out).
constexpr long kDeadProcess = 4194400;

TEST_P(ComPortLookupTest, FindsTheOpenablePortOfAMatchingDevice) {
    const LookupCase& c = GetParam();
    FakeDevices devices;
    QTemporaryDir lockFolder;
    // Counts up so that each node of a case gets a minor number of its own.
    int minor = 1;
    for (const Port& port : c.ports) {
        const FakeDevices::UsbDevice usb{QString::fromLatin1(port.usbPort),
                                         QString::fromLatin1(port.idVendor),
                                         QString::fromLatin1(port.idProduct),
                                         QString::fromLatin1(port.bcdDevice),
                                         QString::fromLatin1(port.serial),
                                         {},
                                         {}};
        const QString node = QString::fromLatin1(port.node);
        if (port.terminal)
            devices.addSerialPort(usb, node, minor++);
        else
            devices.addNonTerminalPort(usb, node, minor++);
        if (port.lock != Lock::None) {
            // Node ttyACM2 is locked by the file LCK..ttyACM2. The QFile closes at the end of this
            // block, so its content is written out before the lookup opens.
            QFile lock(lockFolder.filePath(QStringLiteral("LCK..") + node));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            const long owner =
                port.lock == Lock::Live ? static_cast<long>(::getpid()) : kDeadProcess;
            // The id is right-aligned in ten characters and ends with a newline: 4194400 comes
            // after three spaces.
            lock.write(QStringLiteral("%1\n").arg(owner, 10).toLatin1());
        }
    }
    QStringList problems;
    const auto lookup = ComPortLookup::open(
        [&](const QString& problem) { problems.append(problem); }, {lockFolder.path()});
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->GetComPortForDeviceId(c.deviceId), QString::fromLatin1(c.expected));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The two differ only in USB port and node, so one ID matches both and the returned node tells
// which was picked.
const Port kScanner{"1-1", "6666", "7777", "0000", "ttyACM1"};
const Port kSecondScanner{"1-2", "6666", "7777", "0000", "ttyACM2"};

Port with(Port port, Lock lock) {
    port.lock = lock;
    return port;
}

// Entry 0 includes the revision and entry 1 does not: a device of revision 0001 is missed by the
// first and found by the second. The lock cases lock the second scanner, which would win
// otherwise: a live lock moves the answer to ttyACM1, a stale one leaves it at ttyACM2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComPortLookupTest,
    testing::Values(
        LookupCase{"FirstHardwareIdMatches", {kScanner}, SerialScannerIds.at(0), "/dev/ttyACM1"},
        LookupCase{"CaseIsIgnored",
                   {{"1-1", "05f9", "4002", "1428", "ttyACM1"}},
                   SerialScannerIds.at(3).toLower(),
                   "/dev/ttyACM1"},
        LookupCase{"OtherRevisionMissesTheFullEntry",
                   {{"1-1", "6666", "7777", "0001", "ttyACM1"}},
                   SerialScannerIds.at(0),
                   ""},
        LookupCase{"OtherRevisionMatchesTheShorterEntry",
                   {{"1-1", "6666", "7777", "0001", "ttyACM1"}},
                   SerialScannerIds.at(1),
                   "/dev/ttyACM1"},
        // The serial number belongs to the device's instance, not to its first hardware ID.
        LookupCase{"InstanceEntryMatchesNoHardwareId",
                   {{"1-1", "6666", "7777", "0000", "ttyACM1", Lock::None, true, "202730041341"}},
                   SerialScannerIds.at(2),
                   ""},
        LookupCase{"LastOfTwoMatchingDevicesWins",
                   {kScanner, kSecondScanner},
                   SerialScannerIds.at(1),
                   "/dev/ttyACM2"},
        LookupCase{"HeldPortIsPassedOver",
                   {kScanner, with(kSecondScanner, Lock::Live)},
                   SerialScannerIds.at(1),
                   "/dev/ttyACM1"},
        LookupCase{"StaleLockHoldsNothing",
                   {kScanner, with(kSecondScanner, Lock::Stale)},
                   SerialScannerIds.at(1),
                   "/dev/ttyACM2"},
        LookupCase{"OnlyTerminalNodesCount",
                   {{"1-1", "6666", "7777", "0000", "serial-scanner", Lock::None, false}},
                   SerialScannerIds.at(0),
                   ""},
        LookupCase{"NoDeviceNoPort", {}, SerialScannerIds.at(0), ""}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

} // namespace
