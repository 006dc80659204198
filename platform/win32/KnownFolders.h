#pragma once

#include <QString>
#include <shlobj.h>

// Where a known folder of the system really is (also when it was moved from its default
// place), with '/' separators; empty when the system cannot name it.
QString knownFolder(REFKNOWNFOLDERID id);
