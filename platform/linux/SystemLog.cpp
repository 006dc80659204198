#include "platform/SystemLog.h"

#include <cstdio>
#include <syslog.h>

void reportToSystemLog(const QString& program, const QString& message) noexcept {
    try {
        const QByteArray name = program.toUtf8();
        const QByteArray text = message.toUtf8();
        std::fprintf(stderr, "%s: %s\n", name.constData(), text.constData());
        // The name stays the identity of the program's later lines: openlog keeps the pointer.
        static QByteArray identity;
        identity = name;
        ::openlog(identity.constData(), LOG_PID, LOG_USER);
        ::syslog(LOG_WARNING, "%s", text.constData());
        ::closelog();
    } catch (...) {
    }
}
