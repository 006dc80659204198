#include "TestEnvironment.h"

#include "ApplicationFolders.h"

#include <QDir>
#include <QFile>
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
    settings_.insert(QStringLiteral("SharedDocumentsFolder"), sharedDocuments());
    settings_.insert(values);
    QByteArray text("[General]\n");
    for (auto it = settings_.cbegin(); it != settings_.cend(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    QDir(root()).mkpath(QStringLiteral("config/Astrelin"));
    QFile file(root() + QStringLiteral("/config/Astrelin/tampileur.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        ADD_FAILURE() << "cannot write the settings file";
}
