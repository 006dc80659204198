#pragma once

#include <QString>
#include <QTemporaryFile>

// Gives a temporary file, written and made durable, the name `path` in the same folder, over
// whatever bore that name before (a file, a link, an empty folder: the entry, never what it
// names), and keeps it there when the object goes. False when it cannot; the temporary file
// then stays under its own name.
//
// Linux: one rename, so that the name always leads to the old file or the new one. Windows
// renames no file that a program holds open, as a temporary file is until it is renamed: the
// file is closed first and what bore the name removed first; should anything take the name in
// between, the call fails rather than replace it.
bool renameTemporaryFile(QTemporaryFile& file, const QString& path);
