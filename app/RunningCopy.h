#pragma once

#include <QDBusContext>
#include <QObject>
#include <functional>

// Lets a second start of the validator bring the running copy's main window to the front, so
// that the counter's staff always have a way back to it. The running copy owns the name
// "com.astrelin.Tampileur" on the session bus and answers the method BringToFront (no
// arguments, nothing returned) on the program's object "/com/astrelin/Tampileur", interface
// "com.astrelin.Tampileur". The session bus is the user's own; a call from a connection of
// another user is refused all the same. Without a session bus, or while another program holds
// the name, nobody answers and a second start only shows its warning.
class RunningCopy : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.astrelin.Tampileur")

public:
    // Answers for this copy while the object lives; `bringToFront` runs on the main thread.
    RunningCopy(std::function<void()> bringToFront, QObject* parent);
    ~RunningCopy() override;
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // Asks the running copy of the session to bring its window to the front; true when it did.
    // Waits a few seconds at most for its answer.
    static bool askToComeToFront();

public slots:
    // Named as the D-Bus method it answers.
    Q_SCRIPTABLE void BringToFront();

private:
    std::function<void()> bringToFront_;
    bool ownsName_ = false;
};
