#include "platform/ExecutableFile.h"

#include <QFileInfo>

QString ExecutableFile::baseName() {
    // The kernel's link names the file actually run, whatever name started it.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget())
        .completeBaseName();
}
