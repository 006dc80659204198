#include "platform/GroupSharedFolders.h"

#include "platform/linux/Descriptor.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
    throw std::runtime_error(QStringLiteral("%1 %2 (%3).")
                                 .arg(what, path, QString::fromLocal8Bit(std::strerror(error)))
                                 .toStdString());
}

// Opened without following a link: the tree is given to the group, never what a link names.
int openNoFollow(const QString& path, int flags) {
    const int entry =
        ::open(QFile::encodeName(path).constData(), flags | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0)
        fail(QStringLiteral("Impossible d'ouvrir"), path, errno);
    return entry;
}

} // namespace

GroupSharedFolders::Sharing GroupSharedFolders::share(const QStringList& folders,
                                                      const QString& group) {
    if (::geteuid() != 0)
        return Sharing::NotNeeded;
    const struct group* entry = ::getgrnam(group.toUtf8().constData());
    if (entry == nullptr)
        return Sharing::NoSuchGroup;
    for (const QString& folder : folders) {
        if (!QDir().mkpath(folder))
            fail(QStringLiteral("Impossible de créer le dossier"), folder, errno);
        const Descriptor opened(openNoFollow(folder, O_DIRECTORY));
        if (::fchown(opened.get(), static_cast<uid_t>(-1), entry->gr_gid) != 0 ||
            ::fchmod(opened.get(), S_ISGID | S_IRWXU | S_IRWXG) != 0)
            fail(QStringLiteral("Impossible de donner au groupe le dossier"), folder, errno);
    }
    return Sharing::Shared;
}

void GroupSharedFolders::shareFile(const QString& file) {
    const Descriptor opened(openNoFollow(file, 0));
    if (::fchmod(opened.get(), S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP) != 0)
        fail(QStringLiteral("Impossible de donner au groupe le fichier"), file, errno);
}
