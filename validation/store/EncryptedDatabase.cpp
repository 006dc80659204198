#include "validation/store/EncryptedDatabase.h"

#include "validation/store/InMemoryDatabase.h"
#include "validation/store/StoreErrors.h"

EncryptedDatabase::EncryptedDatabase(const QString& path, const QString& password)
    : file_(path, password) {
    const QByteArray image = file_.readImage();
    QString problem;
    try {
        problem = InMemoryDatabase(image).integrityProblem();
    } catch (const StoreError& error) {
        problem = QString::fromUtf8(error.what());
    }
    if (!problem.isEmpty())
        throw StoreOpenError(file_.path(), StoreOpenError::Cause::Damaged,
                             QStringLiteral("la base est endommagée (%1)").arg(problem));
}

template <class Work> auto EncryptedDatabase::withDatabase(Work work) {
    const std::lock_guard lock(statementMutex_);
    QByteArray image;
    try {
        image = file_.readImage();
    } catch (const StoreOpenError& error) {
        // The file went missing or was changed since the store was opened.
        throw StoreError(QString::fromUtf8(error.what()));
    }
    InMemoryDatabase database(image);
    return work(database);
}

ScalarValue EncryptedDatabase::scalar(const QString& sql, const QVariantList& parameters) {
    return withDatabase(
        [&](InMemoryDatabase& database) { return database.scalar(sql, parameters); });
}

QList<ColumnValue> EncryptedDatabase::firstRow(const QString& sql, const QVariantList& parameters) {
    return withDatabase(
        [&](InMemoryDatabase& database) { return database.firstRow(sql, parameters); });
}

int EncryptedDatabase::execute(const QString& sql, const QVariantList& parameters) {
    return withDatabase([&](InMemoryDatabase& database) {
        const int changed = database.execute(sql, parameters);
        if (changed > 0)
            file_.writeImage(database.image());
        return changed;
    });
}
