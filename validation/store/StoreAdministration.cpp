#include "validation/store/StoreAdministration.h"

#include "validation/store/StoreStatements.h"

StoreAdministration::StoreAdministration(const QString& path, const QString& password)
    : database_(path, password) {}

QList<ColumnValue> StoreAdministration::configRow() {
    return database_.firstRow(QString::fromLatin1(StoreSchema::kSelectConfigRow));
}

QList<ColumnValue> StoreAdministration::quotaRow() {
    return database_.firstRow(QString::fromLatin1(StoreSchema::kSelectQuotaRow));
}

bool StoreAdministration::setQuota(int quota) {
    return database_.execute(StoreStatements::updateQuota(quota)) > 0;
}

bool StoreAdministration::setConfigValue(const StoreSchema::Column& column, const QVariant& value) {
    return database_.execute(StoreSchema::updateConfigColumn(column), {value}) > 0;
}
