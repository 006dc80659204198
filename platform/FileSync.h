#pragma once

#include <QFileDevice>

// Writes out what `file` holds in its buffer and makes the file's content durable on the disk,
// so that a crash or a power cut after the call keeps it. False when either step fails.
bool flushToDisk(QFileDevice& file);
