#pragma once

#include "validation/store/EncryptedDatabase.h"
#include "validation/store/StoreSchema.h"

// What the store tool does to an existing store: reads its rows whole and changes single values.
// Values are always bound, never written into statement text.
class StoreAdministration {
public:
    // Opens the store as the validator does; throws StoreOpenError.
    StoreAdministration(const QString& path, const QString& password);

    // Every column of the row id 1, in table order; empty when the row is absent.
    QList<ColumnValue> configRow();
    QList<ColumnValue> quotaRow();

    // Each returns false when the row id 1 is absent (nothing is changed then).
    bool setQuota(int quota);
    bool setConfigValue(const StoreSchema::Column& column, const QVariant& value);

private:
    EncryptedDatabase database_;
};
