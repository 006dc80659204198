#include "platform/ProgramVersion.h"

QString programVersionField(const QString& field) {
    if (field == QLatin1String("FileVersion") || field == QLatin1String("ProductVersion"))
        return QStringLiteral(TAMPILEUR_FILE_VERSION);
    return {};
}
