/*
 * Turns a caught exception into one line of text and logs it under the shared tag. The two log
 * functions only pass on what the matching text builders return.
 */
#include "common/ExceptionLog.h"

#include "common/Log.h"
#include "platform/StackTrace.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

const QString kSeparator = QStringLiteral(" - ");

} // namespace

QString ExceptionLog::className(const std::exception& error) {
    // std::exception is polymorphic, so typeid on the reference gives the thrown class, not the
    // base.
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, hence free as the deleter. If it fails, the mangled
    // name is used.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

QString ExceptionLog::classMessageStack(const std::exception& error, const QString& consequence) {
    QString message = QString::fromUtf8(error.what());
    if (!consequence.isEmpty())
        message += QStringLiteral(" ; ") + consequence;
    // With a consequence: "StoreError - disk full ; scan lost - <stack>".
    return className(error) + kSeparator + message + kSeparator + currentStackTrace();
}

QString ExceptionLog::messageStack(const std::exception& error) {
    return QString::fromUtf8(error.what()) + kSeparator + currentStackTrace();
}

void ExceptionLog::logWithClass(const std::exception& error, const QString& consequence) {
    Log().Debug(classMessageStack(error, consequence), kTag);
}

void ExceptionLog::logMessage(const std::exception& error) {
    Log().Debug(messageStack(error), kTag);
}
