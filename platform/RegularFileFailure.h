#pragma once

#include "platform/RegularFile.h"

// The failures that every system's RegularFile::readAll reports the same way, so that a reader
// gets the same kind and the same words whichever system it runs on.
namespace RegularFile {

[[noreturn]] void fail(const QString& path, Failure failure, const QString& reason);

// Something at `path` that is not a regular file: it is neither followed nor opened.
[[noreturn]] void failNotRegular(const QString& path);

// Nothing at `path`: FolderMissing when its folder is missing too, FileMissing otherwise.
[[noreturn]] void failMissing(const QString& path, const QString& reason);

} // namespace RegularFile
