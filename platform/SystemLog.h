#pragma once

#include <QString>

// Tells the people who install and look after the machine about a problem that the program's
// own log cannot hold (its folder cannot be made, nothing can be written there): the line goes
// to the standard error and to the system's log (the journal through syslog on Linux, the
// Application event log on Windows), under the program's name. Never fails.
void reportToSystemLog(const QString& program, const QString& message) noexcept;
