#include "platform/SystemLog.h"

#include <cstdio>
#include <string>
#include <windows.h>

void reportToSystemLog(const QString& program, const QString& message) noexcept {
    try {
        std::fprintf(stderr, "%s: %s\n", program.toUtf8().constData(),
                     message.toUtf8().constData());
        const std::wstring source = program.toStdWString();
        const std::wstring text = message.toStdWString();
        HANDLE eventLog = ::RegisterEventSourceW(nullptr, source.c_str());
        if (eventLog == nullptr)
            return;
        const wchar_t* strings[] = {text.c_str()};
        ::ReportEventW(eventLog, EVENTLOG_WARNING_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
        ::DeregisterEventSource(eventLog);
    } catch (...) {
    }
}
