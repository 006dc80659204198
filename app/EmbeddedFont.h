#pragma once

#include <QString>

// Registers a font built into the program (a Qt resource, stored uncompressed) where it lies in
// the executable, without copying it: QFontDatabase::addApplicationFont reads a resource whole
// into memory, about 700 KB a font, on top of the pages of the executable it came from. Returns
// the font's id, or -1 as QFontDatabase does.
int addEmbeddedFont(const QString& resourcePath);
