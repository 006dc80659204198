#include "platform/ProgramFiles.h"

QString ProgramFiles::validator() {
    return QStringLiteral("tampileur.exe");
}

QString ProgramFiles::updateScript() {
    return QStringLiteral("update.bat");
}
