#pragma once

#include <QString>
#include <QStringList>

// The validator's data folders below a shared documents folder that every counter user of the
// machine uses: made by the installer, written by each user's validator (its log, its version
// file, the store's replacements).
namespace GroupSharedFolders {

enum class Sharing {
    // The folders are the group's now.
    Shared,
    // Not run by the system's administrator: a user's own folders need no sharing, and on
    // Windows the public documents are every user's already. Nothing was changed.
    NotNeeded,
    // The group does not exist on this machine. Nothing was changed.
    NoSuchGroup,
};

// When the program runs as the system's administrator (root on Linux): makes each folder that
// is missing and gives each to `group`, writable by the group, new entries taking the group
// (mode 2770). Throws std::runtime_error with a French message naming the folder.
Sharing share(const QStringList& folders, const QString& group);

// Lets the folders' group read and write `file`, a file just made in one of them. Throws
// std::runtime_error naming the file.
void shareFile(const QString& file);

} // namespace GroupSharedFolders
