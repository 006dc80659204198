/*
 * Runs a dbus-daemon as a child process, learns the bus address from its first output line, and
 * sends signals to that bus through a separate dbus-send process.
 */
#include "tests/support/SessionBus.h"

#include <stdexcept>

namespace {

constexpr int kStartTimeoutMs = 60000;

} // namespace

SessionBus::SessionBus() {
    // With --nofork the daemon stays the direct child, so the destructor's kill() reaches it.
    // Descriptor 1 puts the address on the standard output read below.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(kStartTimeoutMs))
        throw std::runtime_error("dbus-daemon cannot be started");
    // The address may arrive in pieces, so wait for a whole line; the timeout applies to each
    // wait.
    while (!daemon_.canReadLine()) {
        if (!daemon_.waitForReadyRead(kStartTimeoutMs))
            throw std::runtime_error("dbus-daemon announced no address");
    }
    address_ = QString::fromUtf8(daemon_.readLine().trimmed());
}

SessionBus::~SessionBus() {
    daemon_.kill();
    daemon_.waitForFinished(kStartTimeoutMs);
}

void SessionBus::emitSignal(const QString& path, const QString& interface, const QString& member) {
    QProcess send;
    send.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--bus=") + address_, QStringLiteral("--type=signal"), path,
                interface + QLatin1Char('.') + member});
    if (!send.waitForFinished(kStartTimeoutMs) || send.exitStatus() != QProcess::NormalExit ||
        send.exitCode() != 0)
        throw std::runtime_error("dbus-send cannot send the signal on the private bus");
}
