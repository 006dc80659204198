/*
 * Looks up version fields through programVersionField; GetFileVersion merely fixes the field name.
 */
#include "app/VersionInfo.h"

#include "platform/ProgramVersion.h"

QString GetVersionInfoValue(const QString& field) {
    return programVersionField(field);
}

QString GetFileVersion() {
    return GetVersionInfoValue(QStringLiteral("FileVersion"));
}
