#include "platform/FileSync.h"

#include <io.h>
#include <windows.h>

bool flushToDisk(QFileDevice& file) {
    return file.flush() && syncDescriptorToDisk(file.handle());
}

bool syncDescriptorToDisk(int descriptor) {
    // Qt hands out the C runtime's descriptor for the file; the system's handle is behind it.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle);
}
