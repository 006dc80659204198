#include "validation/store/StoreStatements.h"

QString StoreStatements::updateQuota(int quota) {
    return QStringLiteral("update quota set \"quota\"=") + QString::number(quota) +
           QStringLiteral(" where id=1");
}
