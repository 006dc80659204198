#include "platform/SystemCharsets.h"

#include <climits>

// mlang.h uses the COM types that windows.h declares, so it comes second.
// clang-format off
#include <windows.h>
#include <mlang.h>
// clang-format on

namespace {

// IMultiLanguage2's interface identifier, which mingw-w64's headers declare without its value.
constexpr IID multiLanguageInterface = {
    0xdccfc164, 0x2b38, 0x11d2, {0xb7, 0xec, 0x00, 0xc0, 0x4f, 0x8f, 0x5d, 0x9a}};

// COM on the calling thread while it lives. A thread already in an apartment (Qt's GUI thread
// is a single-threaded one) keeps it: COM is usable there as it is.
class ComScope {
public:
    ComScope()
        : initialised_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComScope() {
        if (initialised_)
            ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialised_;
};

// The code page of a charset name, from the system's MIME charset database (with its aliases).
std::optional<UINT> codePageOf(const QByteArray& charset) {
    const ComScope com;
    IMultiLanguage2* languages = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER,
                                  multiLanguageInterface, reinterpret_cast<void**>(&languages))))
        return std::nullopt;
    const QString name = QString::fromLatin1(charset);
    BSTR nameText = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(name.utf16()),
                                        static_cast<UINT>(name.size()));
    MIMECSETINFO info{};
    const HRESULT found = languages->GetCharsetInfo(nameText, &info);
    ::SysFreeString(nameText);
    languages->Release();
    if (FAILED(found))
        return std::nullopt;
    return info.uiInternetEncoding;
}

} // namespace

std::optional<QString> decodeWithSystemCharset(const QByteArray& bytes, const QByteArray& charset) {
    const std::optional<UINT> codePage = codePageOf(charset);
    if (!codePage || !::IsValidCodePage(*codePage) || bytes.size() > INT_MAX)
        return std::nullopt;
    if (bytes.isEmpty())
        return QString();
    // No flags: some code pages (ISO-2022, UTF-7) take none, and without MB_ERR_INVALID_CHARS
    // malformed bytes become the code page's default character instead of failing the whole.
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(*codePage, 0, bytes.constData(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    QString text(length, Qt::Uninitialized);
    ::MultiByteToWideChar(*codePage, 0, bytes.constData(), size,
                          reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}
