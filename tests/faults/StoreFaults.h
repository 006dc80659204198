#pragma once

#include "tests/faults/PrivateMounts.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What can go wrong with the store while the validator runs, made for real on the store's
// folder: the disk fills up, the folder becomes read-only, the file is replaced by a folder or
// deleted. Each fault can be repaired again, giving the file back its content of before.
enum class StoreFault { DiskFull, ReadOnlyFolder, StoreIsAFolder, StoreDeleted };

class FaultyStoreFolder {
public:
    // `storePath`: the store file, whose folder is made here.
    explicit FaultyStoreFolder(QString storePath);

    // Whether `fault` can be made on this machine; the reason when it cannot.
    static QString unavailableReason(StoreFault fault);
    // To be called before the store file is written: puts a small tmpfs of its own over the
    // folder when the fault needs one. False when that failed.
    bool prepare(StoreFault fault);
    bool make(StoreFault fault);
    bool repair(StoreFault fault);

    // A store whose write failed keeps only its file: no temporary file is left beside it.
    QStringList storeFolderEntries() const;

private:
    QString storePath_;
    QString folder_;
    std::optional<SmallTmpfs> disk_;
    QByteArray savedContent_;
};
