#pragma once

#include <QString>

// The value of a field of the program's version information ("FileVersion"), or an empty text
// for a field the program does not have.
QString GetVersionInfoValue(const QString& field);

// The program's file version ("1.0.8.0"): shown by the about window and written into the
// version file that the updater compares against.
QString GetFileVersion();
