/*
 * Reads the update key from a settings file after checking the folder and then the file for owner
 * and mode. Both go through openTrusted(), and each failure it finds ends in an InstallError.
 */
#include "updater/installer/TrustedSettings.h"

#include "common/SettingsText.h"
#include "updater/installer/FileDescriptor.h"
#include "updater/installer/InstallError.h"

#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// No settings file is larger.
constexpr off_t kMaxSettingsBytes = 64 * 1024;

// Opens `name` under `parent` without following a link and checks who may change it.
FileDescriptor openTrusted(int parent, const QString& name, const QString& path, int flags) {
    OpenedEntry entry = openEntry(parent, name, path, flags);
    if ((flags & O_DIRECTORY) == 0)
        requireRegularFile(entry, kMaxSettingsBytes, path);
    // Read bits do not matter: 0644 passes, while 0664 is refused for its group write bit.
    if (entry.status.st_uid != 0 || (entry.status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw InstallError(QStringLiteral("%1 doit appartenir à root et ne pouvoir être modifié "
                                          "ni par son groupe ni par les autres : ce qu'il dit "
                                          "n'est pas pris en compte.")
                               .arg(path));
    return std::move(entry.file);
}

} // namespace

QString readTrustedUpdateKey(const QString& path) {
    const QFileInfo location(path);
    // The folder stays open while the file is looked up under its descriptor, so the file comes
    // from the very folder that was checked, even if the path is renamed in between. For
    // "/a/b.ini" the folder is "/a" and the name "b.ini".
    const FileDescriptor folder =
        openTrusted(AT_FDCWD, location.path(), location.path(), O_DIRECTORY);
    const FileDescriptor file = openTrusted(folder.get(), location.fileName(), path, 0);
    try {
        return parseSettingsText(readAll(file.get(), kMaxSettingsBytes, path))
            .value(QStringLiteral("UpdatePublicKey"));
    } catch (const SettingsTextError& error) {
        // A parsing error becomes an InstallError, so the caller has one type to catch.
        throw InstallError(QStringLiteral("Le fichier de configuration %1 est mal écrit, %2.")
                               .arg(path, QString::fromUtf8(error.what())));
    }
}
