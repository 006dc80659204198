#include "platform/StackTrace.h"

#include <QFileInfo>
#include <QStringList>
#include <windows.h>

// Frames as "module+0xoffset": the program carries no symbols that the system could read
// (mingw writes DWARF), and the offsets are enough to find the function with the build's map
// or addr2line.

namespace {

constexpr unsigned long kMaxFrames = 62;

QString frameText(void* address) {
    HMODULE module = nullptr;
    wchar_t name[MAX_PATH] = {};
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &module) ||
        ::GetModuleFileNameW(module, name, MAX_PATH) == 0)
        return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(address), 0, 16);
    const quintptr offset =
        reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(module);
    return QStringLiteral("%1+0x%2")
        .arg(QFileInfo(QString::fromWCharArray(name)).fileName())
        .arg(offset, 0, 16);
}

} // namespace

QString currentStackTrace() {
    void* frames[kMaxFrames];
    // The first frame skipped is this function.
    const USHORT count = ::CaptureStackBackTrace(1, kMaxFrames, frames, nullptr);
    QStringList lines;
    for (USHORT index = 0; index < count; ++index)
        lines.append(frameText(frames[index]));
    return lines.join(QStringLiteral(" | "));
}
