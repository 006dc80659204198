#include "TestEnvironment.h"

#include "ApplicationFolders.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

const char* const kEnvironmentVariables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                             "XDG_RUNTIME_DIR"};

} // namespace

TestEnvironment::TestEnvironment() {
    if (!folder_.isValid())
        ADD_FAILURE() << "cannot create a temporary folder";
    for (const char* name : kEnvironmentVariables)
        savedEnvironment_.insert(QString::fromLatin1(name), qgetenv(name));
    QDir(root()).mkpath(QStringLiteral("config"));
    QDir(root()).mkpath(QStringLiteral("config-system"));
    QDir(root()).mkpath(QStringLiteral("data"));
    QDir(root()).mkpath(QStringLiteral("runtime"));
    QDir(root()).mkpath(QStringLiteral("shared"));
    QFile::setPermissions(root() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (root() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root() + QStringLiteral("/config-system")).toUtf8());
    qputenv("XDG_DATA_HOME", (root() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root() + QStringLiteral("/runtime")).toUtf8());
}

TestEnvironment::~TestEnvironment() {
    for (auto it = savedEnvironment_.cbegin(); it != savedEnvironment_.cend(); ++it) {
        if (it.value().isNull())
            qunsetenv(it.key().toLatin1().constData());
        else
            qputenv(it.key().toLatin1().constData(), it.value());
    }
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
    QSettings settings(root() + QStringLiteral("/config/Astrelin/tampileur.ini"),
                       QSettings::IniFormat);
    settings.setValue(QStringLiteral("SharedDocumentsFolder"), sharedDocuments());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
}
