#pragma once

#include <QString>

// A field of the running program's version information ("FileVersion", "ProductVersion"), or
// an empty text for a field it does not have. Windows reads the program file's VERSIONINFO
// resource; Linux has the build's version, set when the platform library is compiled.
QString programVersionField(const QString& field);
