#pragma once

#include <QFileDevice>

// Writes out what `file` holds in its buffer and makes the file's content durable on the disk,
// so that a crash or a power cut after the call keeps it. False when either step fails.
bool flushToDisk(QFileDevice& file);

// Makes durable what the system holds of the open file `descriptor` (a QFileDevice::handle()),
// without touching the program's buffer of it: it may run on another thread while the file's
// owner goes on writing. False when the system reports a failure.
bool syncDescriptorToDisk(int descriptor);
