#pragma once

#include "validation/store/ScalarValue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;

// One private SQLite connection on a database that lives in memory only: it starts empty or from
// a plaintext image, and its image can be taken out again. Nothing of it is ever backed by a
// file, journal and temporary data included. Failed statements throw StoreError with SQLite's
// message. Parameters are bound in order (?1, ?2, ...): a null QVariant binds NULL, integers and
// booleans bind integers, doubles reals, byte arrays blobs, anything else its text.
class InMemoryDatabase {
public:
    InMemoryDatabase();
    explicit InMemoryDatabase(const QByteArray& image);
    ~InMemoryDatabase();
    InMemoryDatabase(const InMemoryDatabase&) = delete;
    InMemoryDatabase& operator=(const InMemoryDatabase&) = delete;

    // First column of the first row; NoValue when there is no row or no column.
    ScalarValue scalar(const QString& sql, const QVariantList& parameters = {});
    // Every column of the first row; empty when there is no row.
    QList<ColumnValue> firstRow(const QString& sql, const QVariantList& parameters = {});
    // Runs a statement that returns no rows; gives the number of rows it changed.
    int execute(const QString& sql, const QVariantList& parameters = {});

    QByteArray image() const;
    // Empty when SQLite's integrity check finds nothing wrong, else what it found.
    QString integrityProblem();

private:
    class Statement;
    struct ConnectionCloser {
        void operator()(sqlite3* connection) const;
    };

    std::unique_ptr<sqlite3, ConnectionCloser> connection_;
};
