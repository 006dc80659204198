#include "platform/TemporaryFileRename.h"

#include <QFile>
#include <cstdio>

bool renameTemporaryFile(QTemporaryFile& file, const QString& path) {
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}
