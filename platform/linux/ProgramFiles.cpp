#include "platform/ProgramFiles.h"

QString ProgramFiles::validator() {
    return QStringLiteral("tampileur");
}

QString ProgramFiles::updateScript() {
    return QStringLiteral("update.sh");
}
