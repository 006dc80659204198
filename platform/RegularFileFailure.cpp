#include "platform/RegularFileFailure.h"

#include <QDir>
#include <QFileInfo>

RegularFile::Error::Error(const QString& path, Failure failure, const QString& reason)
    : std::runtime_error(
          QStringLiteral("lecture de « %1 » impossible : %2").arg(path, reason).toStdString())
    , failure_(failure) {}

void RegularFile::fail(const QString& path, Failure failure, const QString& reason) {
    throw Error(path, failure, reason);
}

void RegularFile::failNotRegular(const QString& path) {
    fail(path, Failure::NotRegularFile,
         QStringLiteral("ce n'est pas un fichier ordinaire ; il n'est ni suivi ni ouvert"));
}

void RegularFile::failMissing(const QString& path, const QString& reason) {
    fail(path, QFileInfo(path).dir().exists() ? Failure::FileMissing : Failure::FolderMissing,
         reason);
}
