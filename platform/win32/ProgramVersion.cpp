#include "platform/ProgramVersion.h"

#include <vector>
#include <windows.h>

namespace {

// The path of the running program's file.
std::wstring programFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

QString programVersionField(const QString& field) {
    const std::wstring path = programFile();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<char> data(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return {};
    // The strings are kept per language and code page: the first translation the file lists.
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof(Translation))
        return {};
    const QString query = QStringLiteral("\\StringFileInfo\\%1%2\\%3")
                              .arg(translations->language, 4, 16, QLatin1Char('0'))
                              .arg(translations->codePage, 4, 16, QLatin1Char('0'))
                              .arg(field);
    wchar_t* value = nullptr;
    if (!::VerQueryValueW(data.data(), reinterpret_cast<const wchar_t*>(query.utf16()),
                          reinterpret_cast<void**>(&value), &length) ||
        length == 0)
        return {};
    // The length counts the terminating zero.
    return QString::fromWCharArray(value, static_cast<qsizetype>(length) - 1);
}
