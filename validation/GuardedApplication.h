#pragma once

#include <QApplication>
#include <exception>

namespace detail {
// Holds the arguments Qt's application keeps references to, so that they outlive it.
struct ProgramNameArguments {
    explicit ProgramNameArguments(char* programPath);
    int argc = 1;
    char* argv[2];
};
} // namespace detail

// The application object of the validator and the updater, with the default exception
// handler: an exception that escapes an event handler is caught where Qt delivers the event,
// logged at debug level ("<class> - <message> - <stack>"), shown in an error box titled with the
// application's title, and the program goes on with its next event.
//
// Qt is handed the program's name only: the programs take nothing from the command line, so
// options such as -platform or -stylesheet cannot change them.
class GuardedApplication : private detail::ProgramNameArguments, public QApplication {
public:
    // `title` heads the error boxes (Qt's display name is left unset: it would be appended to
    // every window title).
    GuardedApplication(char* programPath, const QString& title);

    bool notify(QObject* receiver, QEvent* event) override;

    // What the handler does with an exception; for code that catches one outside event
    // delivery and wants the same treatment.
    static void handleException(const std::exception& error);

    // The box's text: the message with a full stop added unless it already ends with
    // punctuation, as the platform's default handler writes it.
    static QString boxText(const QString& message);

    // The application's title: it heads the error boxes and is the tray icon's tip.
    static QString title() { return title_; }

private:
    static QString title_;
};
