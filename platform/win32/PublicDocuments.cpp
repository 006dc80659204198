#include "platform/PublicDocuments.h"

#include "platform/win32/KnownFolders.h"

QString publicDocumentsFolder() {
    return knownFolder(FOLDERID_PublicDocuments);
}
