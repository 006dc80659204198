// The serial scanner's port on Windows: found through SetupAPI from a device written into the
// registry as Windows writes a USB serial adapter's, and read on COM5, which the test's runner
// (support/wine-serial-port) maps to a terminal that sends a scan every 100 ms.

#include "platform/devices/ComPortLookup.h"
#include "platform/devices/SerialPort.h"
#include "tests/support/ApplicationInTest.h"

#include <QCoreApplication>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <windows.h>

namespace {

constexpr int kWaitMs = 30000;
constexpr char kScan[] = "0123456789\r\n";
const QString kPort = QStringLiteral("COM5");

// A value of a registry key, which is made if missing.
void setValue(const std::wstring& key, const wchar_t* name, DWORD type, const std::wstring& data) {
    HKEY handle = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                &handle, nullptr),
              ERROR_SUCCESS);
    // The data with its terminating zero (two for a list of strings, whose items end in one).
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(
        ::RegSetValueExW(handle, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()), bytes),
        ERROR_SUCCESS);
    ::RegCloseKey(handle);
}

// A USB serial adapter of the Ports class on `port`, with its hardware IDs.
void addPortDevice(const std::wstring& instance, const std::wstring& hardwareIds,
                   const QString& port) {
    const std::wstring key = L"System\\CurrentControlSet\\Enum\\USB\\" + instance;
    setValue(key, L"ClassGUID", REG_SZ, L"{4d36e978-e325-11ce-bfc1-08002be10318}");
    setValue(key, L"Class", REG_SZ, L"Ports");
    setValue(key, L"HardwareID", REG_MULTI_SZ, hardwareIds);
    setValue(key + L"\\Device Parameters", L"PortName", REG_SZ, port.toStdWString());
}

class WindowsSerialDevicesTest : public testing::Test {
protected:
    ApplicationInTest<QCoreApplication> application_;
};

TEST_F(WindowsSerialDevicesTest, TheLookupFindsTheScannersPortByItsHardwareId) {
    using namespace std::string_literals;
    addPortDevice(L"VID_6666&PID_7777\\5&1A2B3C4D&0&2",
                  L"USB\\VID_6666&PID_7777&REV_0100\0USB\\VID_6666&PID_7777\0"s, kPort);
    const std::unique_ptr<ComPortLookup> lookup =
        ComPortLookup::open([](const QString&) {}, ComPortLookup::defaultLockFolders());
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->GetComPortForDeviceId(QStringLiteral("vid_6666&pid_7777")), kPort)
        << "the hardware ID matches whatever its case";
    EXPECT_EQ(lookup->GetComPortForDeviceId(QStringLiteral("VID_0483&PID_5740")), QString());
}

// A port another program holds is passed over because Windows refuses to open it a second
// time; Wine opens it all the same, so that is for a real Windows PC to show (README).

TEST_F(WindowsSerialDevicesTest, ThePortReadsWhatTheScannerSends) {
    const std::unique_ptr<SerialPort> port = SerialPort::create();
    QByteArray received;
    QObject::connect(port.get(), &SerialPort::readyRead, [&] { received += port->readAll(); });
    ASSERT_TRUE(port->open(kPort));
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->name(), kPort);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.contains(kScan); }, kWaitMs))
        << received.toStdString();
    port->close();
    EXPECT_FALSE(port->isOpen());
}

TEST_F(WindowsSerialDevicesTest, AMissingPortIsReportedAsSuch) {
    const std::unique_ptr<SerialPort> port = SerialPort::create();
    std::optional<SerialPort::Failure> failure;
    QObject::connect(port.get(), &SerialPort::failed,
                     [&](SerialPort::Failure kind, int, const QString&) { failure = kind; });
    EXPECT_FALSE(port->open(QStringLiteral("COM77")));
    EXPECT_EQ(failure, SerialPort::Failure::DeviceNotFound);
    EXPECT_FALSE(port->isOpen());
}

} // namespace
