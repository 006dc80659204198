// The update server's information page and the version comparison: the first line of the input
// is the installed version, the rest the page's bytes. Reading a page and comparing versions
// never fail, whatever the page holds.

#include "updater/engine/UpdateRules.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype lineEnd = input.indexOf('\n');
    const QString installed = QString::fromLatin1(lineEnd < 0 ? input : input.left(lineEnd));
    const QByteArray page = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);
    const InfoPageFields fields = ParseInfoPage(pageLines(page), TTagInfo{});
    for (const TVersionFormat format :
         {TVersionFormat::vfStandard, TVersionFormat::vfString, TVersionFormat::vfNumber})
        (void)IsNewerVersion(installed, fields.ProductVersion, format);
    (void)isPlainFileName(fields.ClientFileName);
    return 0;
}
