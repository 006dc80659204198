#include "platform/win32/FileOpening.h"

Handle openWithoutFollowing(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                            DWORD flags, SECURITY_ATTRIBUTES* security) {
    return Handle(::CreateFileW(path.c_str(), access, share, security, disposition,
                                flags | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr));
}

bool isRegularFile(HANDLE handle) {
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return false;
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info))
        return false;
    return (info.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}
