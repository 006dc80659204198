#include "platform/RunningCopy.h"

#include "platform/linux/RunningCopyObject.h"
#include "platform/linux/SessionBusNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <unistd.h>

namespace {

const QString kService = QString::fromLatin1(SessionBusNames::kService);
const QString kPath = QString::fromLatin1(SessionBusNames::kPath);
const QString kInterface = QString::fromLatin1(SessionBusNames::kInterface);
// A running copy answers at once unless its main thread is held up; the warning of the second
// start is not kept waiting longer than this.
constexpr int kAnswerTimeoutMs = 3000;

} // namespace

RunningCopyObject::RunningCopyObject(std::function<void()> bringToFront)
    : bringToFront_(std::move(bringToFront)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots);
    // Not queued for the name: while another holds it, this copy is simply not reachable.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> registered =
        bus.interface()->registerService(kService, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    ownsName_ =
        registered.isValid() && registered.value() == QDBusConnectionInterface::ServiceRegistered;
}

RunningCopyObject::~RunningCopyObject() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (ownsName_)
        bus.interface()->unregisterService(kService);
    bus.unregisterObject(kPath);
}

void RunningCopyObject::BringToFront() {
    if (calledFromDBus()) {
        const QDBusReply<uint> caller = connection().interface()->serviceUid(message().service());
        if (!caller.isValid() || caller.value() != ::getuid()) {
            sendErrorReply(QDBusError::AccessDenied,
                           QStringLiteral("Only the session's own user may call this."));
            return;
        }
    }
    bringToFront_();
}

std::unique_ptr<QObject> answerAsRunningCopy(std::function<void()> bringToFront) {
    return std::make_unique<RunningCopyObject>(std::move(bringToFront));
}

bool askRunningCopyToComeToFront() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("BringToFront"));
    call.setAutoStartService(false);
    return bus.call(call, QDBus::Block, kAnswerTimeoutMs).type() == QDBusMessage::ReplyMessage;
}
