#include "platform/ExecutableFile.h"

#include <QFileInfo>
#include <vector>
#include <windows.h>

QString ExecutableFile::baseName() {
    // The file actually run, whatever name started it; paths may be longer than MAX_PATH.
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        if (length < name.size())
            return QFileInfo(QString::fromWCharArray(name.data(), length)).completeBaseName();
        name.resize(name.size() * 2);
    }
}
