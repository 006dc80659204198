#include "common/ApplicationFolders.h"

#include <QDir>

ApplicationFolders::ApplicationFolders(const QString& sharedDocumentsFolder)
    : applicationData_(QDir::cleanPath(sharedDocumentsFolder) +
                       QStringLiteral("/Astrelin/Tampileur")) {}

QString ApplicationFolders::logs() const {
    return applicationData_ + QStringLiteral("/Logs");
}

QString ApplicationFolders::store() const {
    return applicationData_ + QStringLiteral("/assets/tampileur.db");
}

QString ApplicationFolders::versionFile() const {
    return applicationData_ + QStringLiteral("/version.txt");
}
