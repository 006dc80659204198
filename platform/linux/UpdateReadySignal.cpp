#include "platform/UpdateReadySignal.h"

#include "platform/linux/SessionBusNames.h"
#include "platform/linux/UpdateReadyListener.h"

#include <QDBusConnection>
#include <QDBusMessage>

UpdateReadyListener::UpdateReadyListener(std::function<void()> received)
    : received_(std::move(received)) {
    QDBusConnection::sessionBus().connect(QString(), QString::fromLatin1(SessionBusNames::kPath),
                                          QString::fromLatin1(SessionBusNames::kInterface),
                                          QString::fromLatin1(SessionBusNames::kUpdateReady), this,
                                          SLOT(arrived()));
}

void UpdateReadyListener::arrived() {
    received_();
}

void broadcastUpdateReady() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.send(QDBusMessage::createSignal(QLatin1String(SessionBusNames::kPath),
                                        QLatin1String(SessionBusNames::kInterface),
                                        QLatin1String(SessionBusNames::kUpdateReady)));
    // The bus handles one connection's messages in order: once it answers this call, it has
    // passed the signal on.
    bus.call(QDBusMessage::createMethodCall(
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
             QDBus::Block, 5000);
}

std::unique_ptr<QObject> listenForUpdateReady(std::function<void()> received) {
    return std::make_unique<UpdateReadyListener>(std::move(received));
}
