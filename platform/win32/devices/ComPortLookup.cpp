#include "platform/devices/ComPortLookup.h"

#include "platform/win32/devices/ComPortFile.h"

// Before SetupAPI: its header uses what these declare.
#include <devguid.h>
#include <setupapi.h>
#include <vector>
#include <windows.h>

namespace {

// A device information set, destroyed with its owner.
class DeviceList {
public:
    explicit DeviceList(HDEVINFO list)
        : list_(list) {}
    ~DeviceList() {
        if (isValid())
            ::SetupDiDestroyDeviceInfoList(list_);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    bool isValid() const { return list_ != INVALID_HANDLE_VALUE; }
    HDEVINFO get() const { return list_; }

private:
    HDEVINFO list_;
};

// The first string of the device's hardware ID list; empty when it has none.
QString firstHardwareId(HDEVINFO list, SP_DEVINFO_DATA& device) {
    DWORD type = 0;
    DWORD size = 0;
    ::SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_HARDWAREID, &type, nullptr, 0, &size);
    if (size == 0)
        return {};
    // Room for the terminating zeros, whatever the property holds.
    std::vector<wchar_t> ids(size / sizeof(wchar_t) + 2, L'\0');
    if (!::SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_HARDWAREID, &type,
                                             reinterpret_cast<BYTE*>(ids.data()), size, nullptr) ||
        type != REG_MULTI_SZ)
        return {};
    return QString::fromWCharArray(ids.data());
}

// "PortName" of the device's own registry key ("COM5"); empty when it has none.
QString portName(HDEVINFO list, SP_DEVINFO_DATA& device) {
    const HKEY key =
        ::SetupDiOpenDevRegKey(list, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE)
        return {};
    wchar_t name[256] = {};
    DWORD type = 0;
    DWORD size = sizeof(name) - sizeof(wchar_t);
    const LSTATUS status =
        ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return {};
    return QString::fromWCharArray(name, static_cast<qsizetype>(size / sizeof(wchar_t)))
        .section(QChar(u'\0'), 0, 0);
}

class SetupApiComPortLookup final : public ComPortLookup {
public:
    // The devices of the Ports class, present ones only, in the system's order.
    QString GetComPortForDeviceId(const QString& DeviceId) override {
        const DeviceList list(
            ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT));
        if (!list.isValid())
            return {};
        QString result;
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof(device);
        for (DWORD index = 0; ::SetupDiEnumDeviceInfo(list.get(), index, &device); ++index) {
            if (!firstHardwareId(list.get(), device).contains(DeviceId, Qt::CaseInsensitive))
                continue;
            const QString port = portName(list.get(), device);
            // One that another program has open cannot be opened here.
            if (!port.isEmpty() && openComPort(port).isValid())
                result = port;
        }
        return result;
    }
};

} // namespace

std::unique_ptr<ComPortLookup> ComPortLookup::open(Report, QStringList) {
    return std::make_unique<SetupApiComPortLookup>();
}

QStringList ComPortLookup::defaultLockFolders() {
    // Windows keeps a port exclusive to the program that opened it: no lock files.
    return {};
}
