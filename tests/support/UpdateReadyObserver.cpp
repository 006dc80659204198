/*
 * Subscribes to the update-ready signal on a named bus connection and counts its deliveries in
 * received(). The other methods question the bus daemon through busCall(), which blocks on that
 * same connection. Messages on one connection arrive in order, so a reply shows that the signals
 * sent before it have arrived too.
 */
#include "tests/support/UpdateReadyObserver.h"

#include "platform/linux/SessionBusNames.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QStringList>
#include <stdexcept>

namespace {

// Qt keeps connections by name for the whole process, so only one observer may live at a time: a
// second would share this connection and lose it when the first is destroyed.
const QString kConnectionName = QStringLiteral("update-ready-observer");
constexpr int kCallTimeoutMs = 30000;

QDBusMessage busCall(const QString& interface, const QString& method,
                     const QVariantList& arguments = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                       QStringLiteral("/org/freedesktop/DBus"), interface, method);
    call.setArguments(arguments);
    return QDBusConnection(kConnectionName).call(call, QDBus::Block, kCallTimeoutMs);
}

} // namespace

UpdateReadyObserver::UpdateReadyObserver() {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
    // The empty service name accepts the signal from whichever program sends it.
    if (!bus.isConnected() ||
        !bus.connect(QString(), QLatin1String(SessionBusNames::kPath),
                     QLatin1String(SessionBusNames::kInterface),
                     QLatin1String(SessionBusNames::kUpdateReady), this, SLOT(received())))
        throw std::runtime_error("no session bus to observe the update-ready signal on");
    settle(); // the match rule is in place once the bus answered
}

UpdateReadyObserver::~UpdateReadyObserver() {
    QDBusConnection::disconnectFromBus(kConnectionName);
}

void UpdateReadyObserver::settle() {
    busCall(QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // The blocking call only brings the signals in; received() runs for them when their queued
    // events are processed here.
    QCoreApplication::processEvents();
}

bool UpdateReadyObserver::listens(qint64 pid) {
    const QDBusMessage rules = busCall(QStringLiteral("org.freedesktop.DBus.Debug.Stats"),
                                       QStringLiteral("GetAllMatchRules"));
    // An error reply, as from a bus that does not offer the statistics, counts as not listening.
    if (rules.type() != QDBusMessage::ReplyMessage || rules.arguments().isEmpty())
        return false;
    const auto rulesByConnection =
        qdbus_cast<QMap<QString, QStringList>>(rules.arguments().first());
    const QString member =
        QStringLiteral("member='%1'").arg(QLatin1String(SessionBusNames::kUpdateReady));
    for (auto it = rulesByConnection.cbegin(); it != rulesByConnection.cend(); ++it) {
        if (!it.value().join(QLatin1Char('\n')).contains(member))
            continue;
        const QDBusMessage owner =
            busCall(QStringLiteral("org.freedesktop.DBus"),
                    QStringLiteral("GetConnectionUnixProcessID"), {it.key()});
        // A connection may have left the bus since the rules were read; its error reply just moves
        // the search on to the next one.
        if (owner.type() == QDBusMessage::ReplyMessage && !owner.arguments().isEmpty() &&
            owner.arguments().first().toLongLong() == pid)
            return true;
    }
    return false;
}

void UpdateReadyObserver::received() {
    ++count_;
}
