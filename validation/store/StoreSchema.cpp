#include "validation/store/StoreSchema.h"

#include <QStringList>

namespace {

QString columnName(const StoreSchema::Column& column) {
    return QString::fromLatin1(column.name);
}

} // namespace

const StoreSchema::Column* StoreSchema::findConfigColumn(QStringView name) {
    for (const Column& column : kConfigColumns) {
        if (name == QLatin1String(column.name))
            return &column;
    }
    return nullptr;
}

QString StoreSchema::createConfigTable() {
    QStringList columns{QStringLiteral("id integer primary key")};
    for (const Column& column : kConfigColumns)
        columns.append(columnName(column) + (column.kind == ColumnKind::Integer
                                                 ? QStringLiteral(" integer")
                                                 : QStringLiteral(" text")));
    return QStringLiteral("create table config (%1)").arg(columns.join(QStringLiteral(", ")));
}

QString StoreSchema::insertConfigRow() {
    QStringList columns{QStringLiteral("id")};
    QStringList values{QStringLiteral("1")};
    for (const Column& column : kConfigColumns) {
        columns.append(columnName(column));
        values.append(QStringLiteral("?%1").arg(values.size()));
    }
    return QStringLiteral("insert into config (%1) values (%2)")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString StoreSchema::updateConfigColumn(const Column& column) {
    // Only names from kConfigColumns reach this text; the value is bound.
    return QStringLiteral("update config set \"%1\"=?1 where id=1").arg(columnName(column));
}
