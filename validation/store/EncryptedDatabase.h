#pragma once

#include "validation/store/ScalarValue.h"
#include "validation/store/StoreFile.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <mutex>

// An encrypted store file used as an SQLite database, one statement at a time across threads.
//
// Every statement works on the file's current content: the image is decrypted into a private
// in-memory database, the statement runs there, and a statement that changed rows has the new
// image encrypted and written back (atomically) before it returns. So nothing is cached between
// statements, and when writing fails the file keeps its old content, which is exactly what the
// next statement sees. No lock is held from one statement to the next.
class EncryptedDatabase {
public:
    // Opens and checks the store: the file must decrypt to an SQLite image that passes SQLite's
    // integrity check. Throws StoreOpenError; never creates anything.
    EncryptedDatabase(const QString& path, const QString& password);

    // As InMemoryDatabase's operations; failures throw StoreError.
    ScalarValue scalar(const QString& sql, const QVariantList& parameters = {});
    QList<ColumnValue> firstRow(const QString& sql, const QVariantList& parameters = {});
    int execute(const QString& sql, const QVariantList& parameters = {});

private:
    template <class Work> auto withDatabase(Work work);

    StoreFile file_;
    std::mutex statementMutex_;
};
