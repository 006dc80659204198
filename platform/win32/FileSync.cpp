#include "platform/FileSync.h"

#include <io.h>
#include <windows.h>

bool flushToDisk(QFileDevice& file) {
    // Qt hands out the C runtime's descriptor for the file; the system's handle is behind it.
    if (!file.flush())
        return false;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle);
}
