#include "UpdateReadyObserver.h"

#include "UpdateReadySignal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <stdexcept>

namespace {

const QString kConnectionName = QStringLiteral("update-ready-observer");

} // namespace

UpdateReadyObserver::UpdateReadyObserver() {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
    if (!bus.isConnected() ||
        !bus.connect(QString(), QLatin1String(UpdateReadySignal::kPath),
                     QLatin1String(UpdateReadySignal::kInterface),
                     QLatin1String(UpdateReadySignal::kMember), this, SLOT(received())))
        throw std::runtime_error("no session bus to observe the update-ready signal on");
    settle(); // the match rule is in place once the bus answered
}

UpdateReadyObserver::~UpdateReadyObserver() {
    QDBusConnection::disconnectFromBus(kConnectionName);
}

void UpdateReadyObserver::settle() {
    QDBusConnection(kConnectionName)
        .call(QDBusMessage::createMethodCall(
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
              QDBus::Block, 30000);
    QCoreApplication::processEvents();
}

void UpdateReadyObserver::received() {
    ++count_;
}
