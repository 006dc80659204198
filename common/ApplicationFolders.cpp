/*
 * Derives each path from one base folder fixed at construction; it only composes strings and
 * creates no folder.
 */
#include "common/ApplicationFolders.h"

#include <QDir>

// cleanPath drops a trailing slash: "/srv/docs/" and "/srv/docs" give the same base.
ApplicationFolders::ApplicationFolders(const QString& sharedDocumentsFolder)
    : applicationData_(QDir::cleanPath(sharedDocumentsFolder) +
                       QStringLiteral("/Astrelin/Tampileur")) {}

QStringList ApplicationFolders::writtenFolders() const {
    // The parent comes before its subfolders.
    return {applicationData_, logs(), applicationData_ + QStringLiteral("/assets")};
}

QString ApplicationFolders::logs() const {
    return applicationData_ + QStringLiteral("/Logs");
}

QString ApplicationFolders::store() const {
    return applicationData_ + QStringLiteral("/assets/tampileur.db");
}

QString ApplicationFolders::versionFile() const {
    return applicationData_ + QStringLiteral("/version.txt");
}
