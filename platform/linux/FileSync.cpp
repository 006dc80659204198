#include "platform/FileSync.h"

#include <unistd.h>

bool flushToDisk(QFileDevice& file) {
    return file.flush() && syncDescriptorToDisk(file.handle());
}

bool syncDescriptorToDisk(int descriptor) {
    return ::fsync(descriptor) == 0;
}
