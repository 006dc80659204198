#pragma once

#include "validation/store/StoreCipher.h"

#include <QByteArray>
#include <QString>

// The store's file on disk, holding the encrypted image of its SQLite database. Only ciphertext
// is ever written; every write replaces the whole file atomically (AtomicFile).
class StoreFile {
public:
    // Derives the key from the password (slow on purpose): make one StoreFile per store.
    StoreFile(const QString& path, const QString& password);

    const QString& path() const { return path_; }

    // The plaintext image, checked to be an SQLite database image. Throws StoreOpenError with
    // the cause (a symbolic link at the path is refused); never creates anything.
    QByteArray readImage() const;
    // Replaces the file's content, keeping its mode, group and, where this process may, owner
    // (AtomicFile::replace); throws StoreError, and the file keeps its old content then.
    void writeImage(const QByteArray& image) const;
    // Writes a new file; throws StoreExistsError when one exists (untouched), else StoreError.
    void createWithImage(const QByteArray& image) const;

private:
    QByteArray encrypted(const QByteArray& image) const;

    QString path_;
    StoreCipher cipher_;
};
