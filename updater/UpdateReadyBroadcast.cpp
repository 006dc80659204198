#include "updater/UpdateReadyBroadcast.h"

#include "common/UpdateReadySignal.h"

#include <QDBusConnection>
#include <QDBusMessage>

void broadcastUpdateReady() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.send(QDBusMessage::createSignal(QLatin1String(UpdateReadySignal::kPath),
                                        QLatin1String(UpdateReadySignal::kInterface),
                                        QLatin1String(UpdateReadySignal::kMember)));
    // The bus handles one connection's messages in order: once it answers this call, it has
    // passed the signal on.
    bus.call(QDBusMessage::createMethodCall(
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
             QDBus::Block, 5000);
}
