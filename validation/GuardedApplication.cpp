#include "validation/GuardedApplication.h"

#include "common/ExceptionLog.h"
#include "validation/uUtils.h"

#include <stdexcept>

detail::ProgramNameArguments::ProgramNameArguments(char* programPath)
    : argv{programPath, nullptr} {}

QString GuardedApplication::title_;

GuardedApplication::GuardedApplication(char* programPath, const QString& title)
    : detail::ProgramNameArguments(programPath)
    , QApplication(argc, argv) {
    title_ = title;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        handleException(error);
    } catch (...) {
        handleException(std::runtime_error("exception inconnue"));
    }
    return false;
}

void GuardedApplication::handleException(const std::exception& error) {
    ExceptionLog::logWithClass(error);
    TUtils::MessageDlg(boxText(QString::fromUtf8(error.what())), mtError, TMsgDlgButtons{mbOK}, {},
                       title_);
}

QString GuardedApplication::boxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
