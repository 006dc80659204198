#include "validation/store/StoreCreation.h"

#include "validation/store/InMemoryDatabase.h"
#include "validation/store/StoreErrors.h"
#include "validation/store/StoreFile.h"
#include "validation/store/StoreSchema.h"

#include <QDir>
#include <QFileInfo>

QVariantList ConfigRow::values() const {
    const QVariantList inColumnOrder{imei,      username, password, dealerId,
                                     parkingId, clientId, ruleType};
    static_assert(StoreSchema::kConfigColumns.size() == 7, "ConfigRow lists every config column");
    return inColumnOrder;
}

namespace {

QByteArray imageOf(const StoreContent& content) {
    InMemoryDatabase database;
    database.execute(StoreSchema::createConfigTable());
    database.execute(QString::fromLatin1(StoreSchema::kCreateQuotaTable));
    if (content.config)
        database.execute(StoreSchema::insertConfigRow(), content.config->values());
    if (content.quota)
        database.execute(QString::fromLatin1(StoreSchema::kInsertQuotaRow), {*content.quota});
    return database.image();
}

} // namespace

void createStore(const QString& path, const QString& password, const StoreContent& content,
                 ExistingStore existing) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw StoreError(
            QStringLiteral("Le dossier « %1 » de la base du Tampileur n'a pas pu être créé.")
                .arg(folder));
    const StoreFile file(path, password);
    const QByteArray image = imageOf(content);
    if (existing == ExistingStore::Replace)
        file.writeImage(image);
    else
        file.createWithImage(image);
}
