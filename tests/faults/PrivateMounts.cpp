#include "tests/faults/PrivateMounts.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString reason;

QString systemMessage(const char* what) {
    return QStringLiteral("%1 failed: %2")
        .arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

QByteArray fillerPath(const QString& folder) {
    return QFile::encodeName(folder + QLatin1Char('/') + SmallTmpfs::kFillerName);
}

} // namespace

void PrivateMounts::enterPrivateMountNamespace() {
    if (::geteuid() != 0) {
        reason = QStringLiteral("needs root to mount a tmpfs in a private mount namespace");
        return;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        reason = systemMessage("unshare(CLONE_NEWNS)");
        return;
    }
    // Mounts made from here on stay in this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        reason = systemMessage("making / private");
}

QString PrivateMounts::unavailableReason() {
    return reason;
}

SmallTmpfs::SmallTmpfs(const QString& folder, qint64 sizeBytes)
    : folder_(folder)
    , size_(sizeBytes) {
    if (!PrivateMounts::unavailableReason().isEmpty())
        return;
    const QByteArray options = "size=" + QByteArray::number(size_) + ",mode=0755";
    mounted_ = ::mount("tampileur-faults", QFile::encodeName(folder_).constData(), "tmpfs",
                       MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

SmallTmpfs::~SmallTmpfs() {
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallTmpfs::setReadOnly(bool readOnly) {
    const QByteArray options = "size=" + QByteArray::number(size_);
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return ::mount(nullptr, QFile::encodeName(folder_).constData(), nullptr, flags,
                   options.constData()) == 0;
}

bool SmallTmpfs::fill() {
    const int handle =
        ::open(fillerPath(folder_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (handle < 0)
        return false;
    const QByteArray block(4096, 'f');
    // Whole blocks first, then single bytes for what is left of the last page.
    for (qint64 chunk : {qint64{4096}, qint64{1}}) {
        while (::write(handle, block.constData(), static_cast<size_t>(chunk)) == chunk) {
        }
    }
    const bool full = errno == ENOSPC;
    ::close(handle);
    return full;
}

bool SmallTmpfs::release() {
    return ::unlink(fillerPath(folder_).constData()) == 0;
}
