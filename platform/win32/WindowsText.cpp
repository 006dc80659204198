#include "platform/win32/WindowsText.h"

#include <QDir>
#include <windows.h>

QString systemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr)
        return QStringLiteral("erreur système %1").arg(code);
    const QString message = QString::fromWCharArray(text, static_cast<qsizetype>(length));
    ::LocalFree(text);
    return message.simplified();
}

std::wstring nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}
