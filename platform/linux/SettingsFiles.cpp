#include "platform/SettingsFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString kRelativePath = QStringLiteral("Astrelin/tampileur.ini");

// An XDG base folder variable; relative paths are invalid and ignored, as the XDG rules say.
QString xdgFolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? value : fallback;
}

} // namespace

QString userSettingsFile() {
    return xdgFolder("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")) +
           QLatin1Char('/') + kRelativePath;
}

QString systemSettingsFile() {
    QStringList folders;
    for (const QString& folder :
         qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders.append(folder);
    }
    if (folders.isEmpty())
        folders.append(QStringLiteral("/etc/xdg"));
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + kRelativePath;
        if (QFileInfo::exists(path))
            return path;
    }
    return folders.first() + QLatin1Char('/') + kRelativePath;
}
