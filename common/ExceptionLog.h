#pragma once

#include <QString>
#include <exception>

// How the validator writes a caught exception to its log: at debug level, with the one tag the
// program uses, as "<exception class> - <message> - <stack>" (or without the class where only
// the message and the stack are written).
namespace ExceptionLog {

// Every entry of the validator's log carries this tag, so there is one current log file.
inline const QString kTag = QStringLiteral("tampileur");

// The exception's dynamic class name, demangled ("StoreError", "std::runtime_error").
QString className(const std::exception& error);

// "<class> - <message> - <stack>", the stack being the catching thread's (currentStackTrace).
// A consequence, when given, follows the message: what the failure cost the program.
QString classMessageStack(const std::exception& error, const QString& consequence = {});
// "<message> - <stack>".
QString messageStack(const std::exception& error);

// Write the lines above with Log().Debug and the tag.
void logWithClass(const std::exception& error, const QString& consequence = {});
void logMessage(const std::exception& error);

} // namespace ExceptionLog
