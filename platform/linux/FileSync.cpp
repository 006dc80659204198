#include "platform/FileSync.h"

#include <unistd.h>

bool flushToDisk(QFileDevice& file) {
    return file.flush() && ::fsync(file.handle()) == 0;
}
