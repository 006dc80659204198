#include "CounterInstallation.h"

#include "TestStore.h"
#include "UpdateReadySignal.h"

CounterInstallation::CounterInstallation() {
    OperatorService::Options account;
    account.user = QStringLiteral("partner");
    account.password = QStringLiteral("service-secret");
    service = std::make_unique<OperatorService>(account);
    TestStore::write(environment.storePath());
    environment.writeSettings({{"ServiceRootURL", service->rootUrl()},
                               {"ServiceCAFile", service->caFile()},
                               {"StorePassword", TestStore::kPassword},
                               {"PublisherName", "Astrelin"}});
}

void CounterInstallation::sendUpdateReady() {
    bus.emitSignal(QString::fromLatin1(UpdateReadySignal::kPath),
                   QString::fromLatin1(UpdateReadySignal::kInterface),
                   QString::fromLatin1(UpdateReadySignal::kMember));
}
