/*
 * Sets up the service, the store and the settings that lead a validator to both, then gives tests
 * the bus signal and the validator's log. The service must exist before the settings are written,
 * because they carry its root URL and authority file.
 */
#include "tests/system/CounterInstallation.h"

#include "platform/linux/SessionBusNames.h"
#include "tests/support/TestStore.h"

#include <QFile>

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
    bus.emitSignal(QString::fromLatin1(SessionBusNames::kPath),
                   QString::fromLatin1(SessionBusNames::kInterface),
                   QString::fromLatin1(SessionBusNames::kUpdateReady));
}

QString CounterInstallation::drivenValidatorLog() const {
    QFile log(environment.sharedDocuments() +
              QStringLiteral("/Astrelin/Tampileur/Logs/tampileur-driven.00.tampileur.log"));
    // A log that cannot be opened reads as empty, so a test can ask before the validator has
    // created it.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}
