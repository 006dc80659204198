#include "updater/installer/TrustedSettings.h"

#include "common/SettingsText.h"
#include "updater/installer/FileDescriptor.h"
#include "updater/installer/InstallError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// No settings file is larger.
constexpr off_t kMaxSettingsBytes = 64 * 1024;

// Opens `name` under `parent` without following a link and checks who may change it.
FileDescriptor openTrusted(int parent, const QString& name, const QString& path, int flags) {
    FileDescriptor entry(::openat(parent, QFile::encodeName(name).constData(),
                                  flags | O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!entry.isOpen())
        throw InstallError(
            QStringLiteral("%1 ne peut pas être ouvert (%2).").arg(path, systemError(errno)));
    struct stat status {};
    if (::fstat(entry.get(), &status) != 0)
        throw InstallError(
            QStringLiteral("%1 ne peut pas être lu (%2).").arg(path, systemError(errno)));
    if ((flags & O_DIRECTORY) == 0 && !S_ISREG(status.st_mode))
        throw InstallError(QStringLiteral("%1 n'est pas un fichier ordinaire.").arg(path));
    if (status.st_uid != 0 || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw InstallError(QStringLiteral("%1 doit appartenir à root et ne pouvoir être modifié "
                                          "ni par son groupe ni par les autres : ce qu'il dit "
                                          "n'est pas pris en compte.")
                               .arg(path));
    if (status.st_size > kMaxSettingsBytes)
        throw InstallError::tooLarge(path, kMaxSettingsBytes);
    return entry;
}

} // namespace

QString readTrustedUpdateKey(const QString& path) {
    const QFileInfo location(path);
    const FileDescriptor folder =
        openTrusted(AT_FDCWD, location.path(), location.path(), O_DIRECTORY);
    const FileDescriptor file = openTrusted(folder.get(), location.fileName(), path, 0);
    try {
        return parseSettingsText(readAll(file.get(), kMaxSettingsBytes, path))
            .value(QStringLiteral("UpdatePublicKey"));
    } catch (const SettingsTextError& error) {
        throw InstallError(QStringLiteral("Le fichier de configuration %1 est mal écrit, %2.")
                               .arg(path, QString::fromUtf8(error.what())));
    }
}
