#include "app/VersionInfo.h"

QString GetVersionInfoValue(const QString& field) {
    // Set by the build from the project's version.
    if (field == QLatin1String("FileVersion"))
        return QStringLiteral(TAMPILEUR_FILE_VERSION);
    return {};
}

QString GetFileVersion() {
    return GetVersionInfoValue(QStringLiteral("FileVersion"));
}
