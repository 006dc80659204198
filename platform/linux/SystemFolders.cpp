#include "platform/SystemFolders.h"

#include "platform/GroupSharedFolders.h"
#include "platform/linux/Descriptor.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& what, const QString& folder, const QString& reason) {
    throw std::runtime_error(QStringLiteral("%1 %2 (%3).").arg(what, folder, reason).toStdString());
}

// Takes back each file directly in the folder: root's, writable by root only; a link or any
// other entry that is neither a file nor a folder is refused.
void administerFilesIn(const QString& folder, int descriptor) {
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        const int opened = ::openat(descriptor, QFile::encodeName(name).constData(),
                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (opened < 0)
            fail(QStringLiteral("Impossible d'ouvrir"), path,
                 QString::fromLocal8Bit(std::strerror(errno)));
        const Descriptor file(opened);
        struct stat status {};
        if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
            fail(QStringLiteral("Ce n'est pas un fichier ordinaire :"), path,
                 QStringLiteral("il n'est pas repris"));
        if (::fchown(file.get(), 0, 0) != 0 ||
            ::fchmod(file.get(),
                     status.st_mode & (S_IRWXU | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH)) != 0)
            fail(QStringLiteral("Impossible de réserver à root le fichier"), path,
                 QString::fromLocal8Bit(std::strerror(errno)));
    }
}

} // namespace

void SystemFolders::makeAdministered(const QString& folder) {
    if (::geteuid() != 0)
        fail(QStringLiteral("Seul root peut préparer le dossier"), folder,
             QStringLiteral("lancez le programme en tant que root"));
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("Impossible de créer le dossier"), folder,
             QString::fromLocal8Bit(std::strerror(errno)));
    // Opened without following a link: root's rights go to this folder, never to what a link
    // names.
    const int opened = ::open(QFile::encodeName(folder).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0)
        fail(QStringLiteral("Impossible d'ouvrir le dossier"), folder,
             QString::fromLocal8Bit(std::strerror(errno)));
    const Descriptor descriptor(opened);
    if (::fchown(descriptor.get(), 0, 0) != 0 ||
        ::fchmod(descriptor.get(), S_IRWXU | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH) != 0)
        fail(QStringLiteral("Impossible de réserver à root le dossier"), folder,
             QString::fromLocal8Bit(std::strerror(errno)));
    administerFilesIn(folder, descriptor.get());
}

void SystemFolders::makeDropFolder(const QString& folder) {
    switch (GroupSharedFolders::share({folder}, QStringLiteral("tampileur"))) {
    case GroupSharedFolders::Sharing::Shared:
        return;
    case GroupSharedFolders::Sharing::NotNeeded:
        fail(QStringLiteral("Seul root peut préparer le dossier"), folder,
             QStringLiteral("lancez le programme en tant que root"));
    case GroupSharedFolders::Sharing::NoSuchGroup:
        fail(QStringLiteral("Impossible de préparer le dossier"), folder,
             QStringLiteral("le groupe tampileur n'existe pas"));
    }
}
