#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

// A folder of the installer's own, in the system's temporary folder (made with an unpredictable
// name, owned by root, mode 0711): the copy of an update that is checked is the very file that
// is installed, and nobody but root can change it in between. apt's unprivileged download user
// may read a copy through its full name, as it does with any local package. Removed with its
// files when the object goes.
class StagingFolder {
public:
    StagingFolder();
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // Copies everything behind the descriptor (at most maxBytes) into a new file of the folder
    // named `name` (mode 0644) and returns its full path. Throws InstallError naming `what`.
    QString copy(int fd, off_t maxBytes, const QString& name, const QString& what);

private:
    QString path_;
    QStringList files_;
};
