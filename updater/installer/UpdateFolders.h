#pragma once

#include "updater/installer/FileDescriptor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <sys/types.h>

// A request taken out of the download folder: the update's file name it asks for (as bytes,
// exactly as the folder had it, without ".request") and where it now lies in the claims folder.
struct ClaimedRequest {
    QByteArray name;
    QByteArray entry;
    // Only a regular file is a request update.sh can have written.
    bool regularFile = false;
};

// The installer's folders under one root-owned folder (/var/lib/tampileur, 0755):
//
//   updates/  root:tampileur 2770: the counter's downloads, their signatures and requests
//   claimed/  root:root 0700: the requests, moved out of updates/ before anything is read
//   results/  root:tampileur 0750: the result records that update.sh reads
//
// Every member of the group may create, replace and remove any name in updates/ at any moment,
// so nothing there goes by path after the folder is opened: names are looked up under the
// folder's descriptor, a symbolic link is never followed, only regular files are read, and a file
// once opened is read through its descriptor only. The two other folders are root's alone.
class UpdateFolders {
public:
    // Opens the folders. Throws InstallError when one is missing, a link or not a folder, when
    // root does not own it, or when it is open to more writers (or readers, for claimed/) than
    // said above.
    explicit UpdateFolders(const QString& root);

    // The download folder's path, for messages.
    QString downloadFolder() const;

    // Moves every entry of the download folder whose name ends with ".request", whatever it is
    // and whatever bytes its name holds, into the claims folder, in name order; a result left
    // for the same name by an earlier run is removed first, so that update.sh, which waits for
    // its request to go, never takes the old result for the new one. Entries left in the claims
    // folder by a run that was cut short are removed before. Throws InstallError when a folder
    // cannot be read.
    QList<ClaimedRequest> claimRequests() const;

    // Removes a claimed request, a folder with everything under it; false when some of it
    // could not be removed (it stays in the claims folder, out of the users' reach).
    bool release(const ClaimedRequest& request) const;

    // Opens a regular file of the download folder for reading. Throws InstallError when
    // nothing has that name, when it is a link or anything but a regular file, or when it is
    // larger than maxBytes.
    FileDescriptor openDownload(const QString& name, off_t maxBytes) const;

    // Removes the name from the download folder; false when it was not there.
    bool removeDownload(const QString& name) const;

    // Gives `name` in the results folder the content in one step (a new file, mode 0640, the
    // folder's group, then a rename over the name). Throws InstallError.
    void publishResult(const QString& name, const QByteArray& content) const;

private:
    QString root_;
    FileDescriptor downloads_;
    FileDescriptor claims_;
    FileDescriptor results_;
};
