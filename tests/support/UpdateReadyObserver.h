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
    // A round trip to the bus, then the pending events: signals the bus handled before are
    // counted when it returns.
    void settle();

private slots:
    void received();

private:
    int count_ = 0;
};
