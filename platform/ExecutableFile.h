#pragma once

#include <QString>

// Facts about the running program's own executable file, available before the application
// object exists.
namespace ExecutableFile {

// The file name without folder and without its last extension ("tampileur").
QString baseName();

} // namespace ExecutableFile
