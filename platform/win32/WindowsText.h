#pragma once

#include <QString>
#include <string>

// The system's own text for an error code of GetLastError(), on one line.
QString systemErrorText(unsigned long code);

// A path as the wide-character calls take it: UTF-16, with the system's backslashes.
std::wstring nativePath(const QString& path);
