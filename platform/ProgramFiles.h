#pragma once

#include <QString>

// The names of the installation's own files in the programs' folder, as this system has them.
namespace ProgramFiles {

// The validator's program: "tampileur" (Linux), "tampileur.exe" (Windows).
QString validator();
// What the updater starts with a downloaded update, to have it installed: "update.sh" (Linux),
// "update.bat" (Windows).
QString updateScript();

} // namespace ProgramFiles
