#pragma once

#include "platform/win32/Handle.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A request taken out of the updates folder: the update's file name it asks for (without
// ".request") and where it now lies in the claims folder.
struct ClaimedRequest {
    QString name;
    QString entry;
    // Only a regular file is a request the hand-over can have made.
    bool regularFile = false;
};

// The service's folders under %ProgramData%\Astrelin\Tampileur:
//
//   Updates   the counter users' downloads, their signatures and requests: every user may add
//             files there, and change or remove their own (the MSI's settings step)
//   Claimed   written by SYSTEM and the administrators only: the requests, moved out of
//             Updates before anything is read, the copies that are checked and installed, and
//             the installation under way
//   Results   written by SYSTEM and the administrators, read by the users: the result records
//             the hand-over waits for, msiexec's logs, the service's own log
//
// Any user may put a link, a junction or a folder in place of any name in Updates at any
// moment: nothing there is opened through a link or a junction, only regular files are read,
// and a file once opened is read through its handle only.
class ServiceFolders {
public:
    // Finds the folders and gives Claimed and Results their access rules (making them when
    // missing). Throws InstallError when Updates is missing or is not a plain folder, or when
    // the rules cannot be given.
    explicit ServiceFolders(const QString& root);

    QString updatesFolder() const { return root_ + QStringLiteral("/Updates"); }
    QString claimsFolder() const { return root_ + QStringLiteral("/Claimed"); }
    QString resultsFolder() const { return root_ + QStringLiteral("/Results"); }

    // Moves every entry of Updates whose name ends with ".request", whatever it is, into
    // Claimed, in name order, after removing whatever an earlier run left in Claimed (it
    // holds nothing between two runs but an installation under way, which is finished first); a
    // result left for the same name by an earlier run is removed first, so that the hand-over,
    // which waits for its request to go, never takes the old result for the new one. Throws
    // InstallError when a folder cannot be read.
    QList<ClaimedRequest> claimRequests() const;

    // Removes a claimed request, a folder with everything under it; false when some of it
    // could not be removed (it stays in Claimed, out of the users' reach).
    bool release(const ClaimedRequest& request) const;

    // Opens a regular file of Updates for reading. Throws InstallError when nothing has that
    // name, when it is a link, a junction or anything but a regular file, or when it is larger
    // than maxBytes.
    Handle openDownload(const QString& name, qint64 maxBytes) const;

    // Removes the name from Updates (a link itself, never what it names).
    void removeDownload(const QString& name) const;

    // Gives `name` in Results the content in one step. Throws InstallError.
    void publishResult(const QString& name, const QByteArray& content) const;

private:
    QString root_;
};

// Everything behind the handle, at most maxBytes (InstallError::tooLarge naming `name` past
// that). Throws InstallError naming `name`.
QByteArray readAll(HANDLE file, qint64 maxBytes, const QString& name);

// Copies everything behind the handle (at most maxBytes) into the new file `target`. Throws
// InstallError naming `name`.
void copyTo(HANDLE file, qint64 maxBytes, const QString& target, const QString& name);

// Removes the entry at `path`, a folder with everything under it, never following a link or a
// junction; false when some of it is left.
bool removeEntry(const QString& path);
