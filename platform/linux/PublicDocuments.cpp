#include "platform/PublicDocuments.h"

#include <QStandardPaths>

QString publicDocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
