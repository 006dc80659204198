#pragma once

#include "tests/support/OperatorService.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestStore.h"
#include "validation/service/uTampileur.h"
#include "validation/store/uDBMain.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

// The web-service client's tests: a client made over TestStore's example store, which a
// stand-in operator service answers. Shared by the tests every system runs and the ones that
// start Linux's own servers.

inline const QString kTicket = QStringLiteral("012345678901234567");

// The service account of TestStore's example content.
inline OperatorService::Options partnerAccount() {
    OperatorService::Options options;
    options.user = QStringLiteral("partner");
    options.password = QStringLiteral("service-secret");
    return options;
}

inline ServiceEndpoint endpointOf(const OperatorService& service) {
    ServiceEndpoint endpoint;
    endpoint.rootUrl = service.rootUrl();
    endpoint.extraCaFile = service.caFile();
    return endpoint;
}

class TampileurTest : public testing::Test {
protected:
    void SetUp() override { useStore(TestStore::exampleContent()); }

    void useStore(const StoreContent& content) {
        store.reset();
        TestStore::write(environment.storePath(), content);
        store = std::make_unique<TDBMain>(environment.storePath(), TestStore::kPassword);
    }

    std::unique_ptr<TTampileur>
    clientFor(const ServiceEndpoint& endpoint,
              const OperatorService::Options& account = partnerAccount()) {
        return std::make_unique<TTampileur>(account.user, account.password, *store, endpoint);
    }

    TestEnvironment environment;
    std::unique_ptr<TDBMain> store;
};
