#pragma once

#include <QString>

// The documents folder that all users of the computer share, where the validator keeps its
// store and logs unless the installation names another: Windows's Public Documents. Linux has
// none; the XDG data home ($XDG_DATA_HOME, by default ~/.local/share) stands in for it there.
// The path has '/' separators; it is empty when the system cannot name the folder.
QString publicDocumentsFolder();
