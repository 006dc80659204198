#pragma once

#include <QObject>
#include <functional>
#include <memory>

// Lets a second start of the validator bring the running copy's main window to the front, so
// that the counter's staff always have a way back to it. Only a program of the same user and
// desktop session can ask. Linux: the running copy owns the name "com.astrelin.Tampileur" on
// the session bus and answers the method BringToFront (no arguments, nothing returned) of the
// object "/com/astrelin/Tampileur", interface "com.astrelin.Tampileur"; a call from a connection
// of another user is refused all the same; without a session bus, or while another program holds
// the name, nobody answers. Windows: the running copy has a hidden window of the class
// "TampileurRunningCopy" on the desktop, which answers the registered message
// "TAMPILEUR_BRING_TO_FRONT".

// Answers for this copy while the returned object lives; `bringToFront` runs on the calling
// thread, which runs an event loop.
std::unique_ptr<QObject> answerAsRunningCopy(std::function<void()> bringToFront);

// Asks the running copy of the session to bring its window to the front; true when it did.
// Waits a few seconds at most for its answer.
bool askRunningCopyToComeToFront();
