#include "platform/PublicDocuments.h"

#include <QDir>
#include <shlobj.h>

QString publicDocumentsFolder() {
    wchar_t* path = nullptr;
    QString folder;
    // Where the folder really is, also when it was moved from its default place.
    if (SUCCEEDED(
            ::SHGetKnownFolderPath(FOLDERID_PublicDocuments, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    ::CoTaskMemFree(path);
    return folder;
}
