#pragma once

#include <QObject>

// Counts the update-ready signals on the session bus, on a connection of its own. Signals reach
// it through the event loop; settle() makes sure every signal the bus had passed on before the
// call has been counted.
class UpdateReadyObserver : public QObject {
    Q_OBJECT

public:
    UpdateReadyObserver();
    ~UpdateReadyObserver() override;

    int count() const { return count_; }
    // Whether the process `pid` has asked the bus for the signal (through the bus's statistics
    // interface, which dbus-daemon offers to its own user): a validator that has not yet done
    // so would miss it.
    bool listens(qint64 pid);
    // A round trip to the bus, then the pending events: signals the bus handled before are
    // counted when it returns.
    void settle();

private slots:
    void received();

private:
    int count_ = 0;
};
