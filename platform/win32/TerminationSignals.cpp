#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <windows.h>

// A console program gets Ctrl+C, Ctrl+Break, the closing of its console, the end of the
// session and the shutdown as control events, on a thread of the system's: each becomes a
// queued call of `end` on the application's thread. A program with windows gets the end of the
// session from its windows instead (the windows layer's business).

namespace {

std::function<void()>* endRequest = nullptr;

BOOL WINAPI onControlEvent(DWORD event) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { (*endRequest)(); }, Qt::QueuedConnection);
    // The system ends the process as soon as this returns from a close, logoff or shutdown
    // event: it waits instead, until the program has ended in order (or the system's grace
    // time is over).
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}

} // namespace

void EndOnTerminationSignals(std::function<void()> end) {
    // Kept for the program's whole life: the handler may run until the process ends.
    endRequest = new std::function<void()>(std::move(end));
    ::SetConsoleCtrlHandler(onControlEvent, TRUE);
}
