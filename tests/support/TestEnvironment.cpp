/*
 * Builds a temporary folder tree, points the XDG variables at it, and writes the settings file
 * from the keys gathered over successive calls.
 */
#include "tests/support/TestEnvironment.h"

#include "common/ApplicationFolders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// folder_ is declared before environment_, so its path exists when the variables are set, and the
// variables are restored before the folder is removed.
TestEnvironment::TestEnvironment()
    : environment_(
          {{"XDG_CONFIG_HOME", QFile::encodeName(folder_.filePath(QStringLiteral("config")))},
           {"XDG_CONFIG_DIRS",
            QFile::encodeName(folder_.filePath(QStringLiteral("config-system")))},
           {"XDG_DATA_HOME", QFile::encodeName(folder_.filePath(QStringLiteral("data")))},
           {"XDG_RUNTIME_DIR", QFile::encodeName(folder_.filePath(QStringLiteral("runtime")))}}) {
    if (!folder_.isValid())
        ADD_FAILURE() << "cannot create a temporary folder";
    QDir(root()).mkpath(QStringLiteral("config"));
    QDir(root()).mkpath(QStringLiteral("config-system"));
    QDir(root()).mkpath(QStringLiteral("data"));
    QDir(root()).mkpath(QStringLiteral("runtime"));
    QDir(root()).mkpath(QStringLiteral("shared"));
    // The XDG specification requires the runtime folder to be accessible to its owner alone (mode
    // 0700).
    QFile::setPermissions(root() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString TestEnvironment::root() const {
    return folder_.path();
}

QString TestEnvironment::sharedDocuments() const {
    return root() + QStringLiteral("/shared");
}

QString TestEnvironment::storePath() const {
    return ApplicationFolders(sharedDocuments()).store();
}

void TestEnvironment::writeSettings(const QMap<QString, QString>& values) {
    // The default goes in first so that values can override it. It is set again on each call, so
    // an override must be repeated: a later call without the key returns to sharedDocuments().
    settings_.insert(QStringLiteral("SharedDocumentsFolder"), sharedDocuments());
    settings_.insert(values);
    QByteArray text("[General]\n");
    for (auto it = settings_.cbegin(); it != settings_.cend(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    QDir(root()).mkpath(QStringLiteral("config/Astrelin"));
    QFile file(root() + QStringLiteral("/config/Astrelin/tampileur.ini"));
    // Truncating matters because the whole merged map is rewritten each time; a shorter text would
    // otherwise leave old lines behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        ADD_FAILURE() << "cannot write the settings file";
}
