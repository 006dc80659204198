#include "platform/StackTrace.h"

#include <QStringList>
#include <cstdlib>
#include <execinfo.h>
#include <memory>

namespace {

constexpr int kMaxFrames = 64;

} // namespace

QString currentStackTrace() {
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    const std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count),
                                                               &std::free);
    if (!symbols)
        return {};
    QStringList lines;
    // The first frame is this function.
    for (int index = 1; index < count; ++index)
        lines.append(QString::fromLocal8Bit(symbols.get()[index]));
    return lines.join(QStringLiteral(" | "));
}
