#include "platform/SettingsFiles.h"

#include "platform/win32/KnownFolders.h"

#include <QDir>

namespace {

QString settingsFileIn(REFKNOWNFOLDERID folderId) {
    const QString folder = knownFolder(folderId);
    return folder.isEmpty()
               ? QString()
               : QDir::toNativeSeparators(folder + QStringLiteral("/Astrelin/tampileur.ini"));
}

} // namespace

QString userSettingsFile() {
    return settingsFileIn(FOLDERID_RoamingAppData);
}

QString systemSettingsFile() {
    return settingsFileIn(FOLDERID_ProgramData);
}
