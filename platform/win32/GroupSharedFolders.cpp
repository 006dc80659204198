#include "platform/GroupSharedFolders.h"

// The public documents folder is every user's already, and the installation package gives the
// rest; there is no group of counter users to give folders to.
GroupSharedFolders::Sharing GroupSharedFolders::share(const QStringList&, const QString&) {
    return Sharing::NotNeeded;
}

void GroupSharedFolders::shareFile(const QString&) {}
