#include "platform/TemporaryFileRename.h"

#include "platform/win32/WindowsText.h"

#include <windows.h>

bool renameTemporaryFile(QTemporaryFile& file, const QString& path) {
    const std::wstring target = nativePath(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // A link or a junction goes itself; a folder only when empty.
        const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                 ? ::RemoveDirectoryW(target.c_str())
                                 : ::DeleteFileW(target.c_str());
        if (!removed)
            return false;
    }
    // QTemporaryFile closes its file for good before it moves it, never over a name.
    if (!file.rename(path))
        return false;
    file.setAutoRemove(false);
    return true;
}
