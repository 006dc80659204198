/*
 * Supplies a fixed example content and passes whatever content a test chose to createStore().
 */
#include "tests/support/TestStore.h"

StoreContent TestStore::exampleContent() {
    ConfigRow config;
    config.imei = QStringLiteral("356938035643809");
    config.username = QStringLiteral("partner");
    config.password = QStringLiteral("service-secret");
    config.dealerId = 7;
    config.parkingId = 12;
    config.clientId = 3;
    config.ruleType = 1;
    return {config, 12};
}

void TestStore::write(const QString& path, const StoreContent& content, const QString& password) {
    // Replace lets a test write the same path again with other content.
    createStore(path, password, content, ExistingStore::Replace);
}
