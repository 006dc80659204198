#pragma once

#include <QString>

// The application data folder and the files under it, all below the folder that stands for
// the machine's shared documents: <shared>/Astrelin/Tampileur/{Logs,assets/tampileur.db,...}.
class ApplicationFolders {
public:
    explicit ApplicationFolders(const QString& sharedDocumentsFolder);

    QString logs() const;
    QString store() const;
    // version.txt: the installed version, written by the validator, read by the updater.
    QString versionFile() const;

private:
    QString applicationData_;
};
