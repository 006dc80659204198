#pragma once

#include <QProcess>
#include <QString>

// A private D-Bus session bus for one test: its own dbus-daemon, the same one dbus-run-session
// starts, ended with the object. Programs the test starts reach it through
// DBUS_SESSION_BUS_ADDRESS = address(). Throws std::runtime_error when it cannot be started.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    QString address() const { return address_; }

    // Sends a signal without arguments on the bus, as another program of the session would.
    void emitSignal(const QString& path, const QString& interface, const QString& member);

private:
    QProcess daemon_;
    QString address_;
};
