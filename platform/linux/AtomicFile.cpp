#include "platform/AtomicFile.h"

#include "platform/TemporaryFileName.h"
#include "platform/linux/Descriptor.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// mkostemps fills the six X of the temporary file's name with letters and digits.
using TemporaryFileName::kRandomPart;
using TemporaryFileName::kSuffix;
// A cleanup that finds a temporary file before its writer could lock it removes it, and the
// writer starts again with a new one; failing this many times in a row means something else
// removes the files.
constexpr int kCreationAttempts = 8;

QString describe(const QString& path, const char* step, int systemError) {
    return QStringLiteral("écriture de « %1 » impossible (%2) : %3")
        .arg(path, QString::fromUtf8(step), QString::fromLocal8Bit(std::strerror(systemError)));
}

[[noreturn]] void fail(const QString& path, const char* step) {
    throw AtomicFile::Error(path, step, errno);
}

// The group's name, or its number when it has none.
QString groupName(gid_t group) {
    std::vector<char> buffer(4096);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(group);
}

// The temporary file beside the target. It is locked from its creation until it is closed, so
// that no cleanup takes it for a leftover; it is removed again unless it was given the
// target's name.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString& target)
        : target_(target) {
        try {
            for (int attempt = 0; attempt < kCreationAttempts; ++attempt) {
                if (createLocked())
                    return;
            }
            throw AtomicFile::Error(target_, "création du fichier temporaire", EAGAIN);
        } catch (...) {
            remove();
            throw;
        }
    }
    ~TemporaryFile() { remove(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const char* name() const { return name_.constData(); }
    // The file now lives on under the target's name only.
    void renamed() { present_ = false; }
    // Removed while still locked, so no cleanup can be at it at the same time.
    void remove() {
        if (present_)
            ::unlink(name_.constData());
        present_ = false;
    }

    // Gives the file the owner, group and mode of the file it is to replace: the owner only
    // when this process may (root may, others become the owner), the group always (the
    // writer must be a member), or the write fails.
    void takeOwnershipOf(const struct stat& replaced) {
        if (::fchown(descriptor_.get(), replaced.st_uid, replaced.st_gid) != 0) {
            if (errno != EPERM)
                fail(target_, "reprise du propriétaire");
            if (::fchown(descriptor_.get(), static_cast<uid_t>(-1), replaced.st_gid) != 0) {
                if (errno == EPERM)
                    throw AtomicFile::Error(
                        target_, QStringLiteral("le fichier appartient au groupe « %1 », dont "
                                                "l'utilisateur n'est pas membre ; le groupe ne "
                                                "pourrait pas être conservé")
                                     .arg(groupName(replaced.st_gid)));
                fail(target_, "reprise du groupe");
            }
        }
        if (::fchmod(descriptor_.get(), replaced.st_mode & 07777) != 0)
            fail(target_, "reprise des droits");
    }

    void setMode(mode_t mode) {
        if (::fchmod(descriptor_.get(), mode) != 0)
            fail(target_, "choix des droits");
    }

    // Writes the whole content and makes it durable before the file takes the target's name.
    void writeDurably(const QByteArray& content) {
        const char* next = content.constData();
        qsizetype left = content.size();
        while (left > 0) {
            const ssize_t written = ::write(descriptor_.get(), next, static_cast<size_t>(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                fail(target_, "écriture");
            next += written;
            left -= written;
        }
        if (::fsync(descriptor_.get()) != 0)
            fail(target_, "synchronisation");
    }

private:
    // False when a cleanup removed the new file before it could be locked.
    bool createLocked() {
        name_ = QFile::encodeName(target_) + '.' +
                QByteArray(kRandomPart.data(), static_cast<qsizetype>(kRandomPart.size())) +
                QByteArray(kSuffix.data(), static_cast<qsizetype>(kSuffix.size()));
        descriptor_.reset(::mkostemps(name_.data(), static_cast<int>(kSuffix.size()), O_CLOEXEC));
        if (descriptor_.get() < 0)
            fail(target_, "création d'un fichier temporaire dans son dossier");
        present_ = true;
        // Waits only while a cleanup holds the lock to look at the file.
        if (::flock(descriptor_.get(), LOCK_EX) != 0)
            fail(target_, "verrouillage du fichier temporaire");
        struct stat status {};
        if (::fstat(descriptor_.get(), &status) != 0)
            fail(target_, "verrouillage du fichier temporaire");
        present_ = status.st_nlink > 0;
        return present_;
    }

    QString target_;
    QByteArray name_;
    Descriptor descriptor_;
    bool present_ = false;
};

// Makes the new directory entry itself durable.
void syncFolder(const QString& target) {
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const Descriptor descriptor(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.get() < 0 || ::fsync(descriptor.get()) != 0)
        fail(target, "synchronisation du dossier");
}

// Removes the temporary file `name` in `folder` when no writer holds it any more: a regular
// file that this process can open and lock.
void removeIfAbandoned(int folder, const char* name) {
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return;
    const Descriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // The name must still lead to the file that is locked: writers never give an existing name
    // to another file, so it then stays so until it is removed.
    struct stat locked {};
    if (::fstat(file.get(), &locked) != 0 ||
        ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        locked.st_dev != named.st_dev || locked.st_ino != named.st_ino)
        return;
    ::unlinkat(folder, name, 0);
}

// Removes what writes of `target` that were killed half-way left behind. The write itself is
// complete by now, so nothing here can make it fail.
void removeLeftovers(const QString& target) {
    const QFileInfo info(target);
    const QByteArray targetName = QFile::encodeName(info.fileName());
    DIR* const folder = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (folder == nullptr)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        if (TemporaryFileName::isTemporaryNameOf(entry->d_name, std::string_view(targetName)))
            removeIfAbandoned(::dirfd(folder), entry->d_name);
    }
    ::closedir(folder);
}

} // namespace

AtomicFile::Error::Error(const QString& path, const char* step, int systemError)
    : std::runtime_error(describe(path, step, systemError).toStdString())
    , alreadyExists_(systemError == EEXIST) {}

AtomicFile::Error::Error(const QString& path, const QString& reason)
    : std::runtime_error(
          QStringLiteral("écriture de « %1 » impossible : %2").arg(path, reason).toStdString()) {}

void AtomicFile::replace(const QString& path, const QByteArray& content, NewFileAccess access) {
    const QByteArray target = QFile::encodeName(path);
    struct stat replaced {};
    const bool exists = ::lstat(target.constData(), &replaced) == 0;
    if (!exists && errno != ENOENT)
        fail(path, "lecture des droits du fichier");
    // Replacing a link would cut the store off from the file it leads to, and following it
    // would let whoever may write the folder send the write to any file of this user.
    if (exists && S_ISLNK(replaced.st_mode))
        throw Error(path, QStringLiteral("c'est un lien symbolique, qui n'est ni suivi ni "
                                         "remplacé ; mettez le fichier lui-même à cet endroit"));
    // Whoever put a named pipe, a device or a folder there meant something by it: it is left
    // as it is, and nothing here ever opens it (a pipe without a reader would block).
    if (exists && !S_ISREG(replaced.st_mode))
        throw Error(path, QStringLiteral("ce n'est pas un fichier ordinaire ; il n'est ni ouvert "
                                         "ni remplacé"));
    // The rename needs the right to write the folder only; the file's own write permission
    // is honoured here.
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        fail(path, "droit d'écriture sur le fichier");

    TemporaryFile temporary(path);
    if (exists)
        temporary.takeOwnershipOf(replaced);
    else if (access == NewFileAccess::ReadableByAll)
        temporary.setMode(0644);
    temporary.writeDurably(content);
    if (::rename(temporary.name(), target.constData()) != 0)
        fail(path, "remplacement");
    temporary.renamed();
    syncFolder(path);
    removeLeftovers(path);
}

void AtomicFile::create(const QString& path, const QByteArray& content) {
    TemporaryFile temporary(path);
    temporary.writeDurably(content);
    // A second name for the complete file; link() refuses a name that exists, where rename()
    // would replace it.
    if (::link(temporary.name(), QFile::encodeName(path).constData()) != 0)
        fail(path, "création");
    temporary.remove();
    syncFolder(path);
    removeLeftovers(path);
}
