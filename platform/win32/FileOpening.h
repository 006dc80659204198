#pragma once

#include "platform/win32/Handle.h"

#include <string>
#include <windows.h>

// Opens `path` with CreateFileW without following a symbolic link or a junction at the name
// (the link itself is opened, and isRegularFile() then refuses it). A folder opens too, so that
// it is refused as such rather than read as a denied access. INVALID_HANDLE_VALUE on failure,
// with the reason in GetLastError().
Handle openWithoutFollowing(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                            DWORD flags = 0, SECURITY_ATTRIBUTES* security = nullptr);

// Whether the handle is an ordinary file on a disk: not a folder, a link, a junction, a pipe,
// a console or any other device (as the reserved names "NUL", "COM1"... in any folder are).
bool isRegularFile(HANDLE handle);

// The sharing that lets other processes read, append and rename or delete a file held open,
// as a POSIX program may do with an open file.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
