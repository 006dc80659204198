#pragma once

#include <QString>
#include <QStringList>

// The application data folder and the files under it, all below the folder that stands for
// the machine's shared documents: <shared>/Astrelin/Tampileur/{Logs,assets/tampileur.db,...}.
class ApplicationFolders {
public:
    explicit ApplicationFolders(const QString& sharedDocumentsFolder);

    // The folders every user who runs the validator writes: the application data folder
    // (the version file's), Logs and assets (the store's).
    QStringList writtenFolders() const;
    QString logs() const;
    QString store() const;
    // version.txt: the installed version, written by the validator, read by the updater.
    QString versionFile() const;

private:
    QString applicationData_;
};
