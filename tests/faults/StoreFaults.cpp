#include "tests/faults/StoreFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Far more than a store of two rows needs.
constexpr qint64 kStoreDiskSize = 256 * 1024;

bool needsOwnDisk(StoreFault fault) {
    return fault == StoreFault::DiskFull || fault == StoreFault::ReadOnlyFolder;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeContent(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

FaultyStoreFolder::FaultyStoreFolder(QString storePath)
    : storePath_(std::move(storePath))
    , folder_(QFileInfo(storePath_).path()) {
    QDir().mkpath(folder_);
}

QString FaultyStoreFolder::unavailableReason(StoreFault fault) {
    return needsOwnDisk(fault) ? PrivateMounts::unavailableReason() : QString();
}

bool FaultyStoreFolder::prepare(StoreFault fault) {
    if (!needsOwnDisk(fault))
        return true;
    disk_.emplace(folder_, kStoreDiskSize);
    return disk_->mounted();
}

bool FaultyStoreFolder::make(StoreFault fault) {
    switch (fault) {
    case StoreFault::DiskFull:
        return disk_->fill();
    case StoreFault::ReadOnlyFolder:
        return disk_->setReadOnly(true);
    case StoreFault::StoreIsAFolder:
        savedContent_ = contentOf(storePath_);
        return QFile::remove(storePath_) && QDir().mkdir(storePath_);
    case StoreFault::StoreDeleted:
        savedContent_ = contentOf(storePath_);
        return QFile::remove(storePath_);
    }
    return false;
}

bool FaultyStoreFolder::repair(StoreFault fault) {
    switch (fault) {
    case StoreFault::DiskFull:
        return disk_->release();
    case StoreFault::ReadOnlyFolder:
        return disk_->setReadOnly(false);
    case StoreFault::StoreIsAFolder:
        return QDir().rmdir(storePath_) && writeContent(storePath_, savedContent_);
    case StoreFault::StoreDeleted:
        return writeContent(storePath_, savedContent_);
    }
    return false;
}

QStringList FaultyStoreFolder::storeFolderEntries() const {
    QStringList entries =
        QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    entries.removeAll(SmallTmpfs::kFillerName);
    return entries;
}
