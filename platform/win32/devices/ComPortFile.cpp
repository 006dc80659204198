#include "platform/win32/devices/ComPortFile.h"

Handle openComPort(const QString& name) {
    const std::wstring path = (QStringLiteral("\\\\.\\") + name).toStdWString();
    return Handle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr));
}
