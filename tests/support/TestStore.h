#pragma once

#include "validation/store/StoreCreation.h"

#include <QString>

// Real encrypted store files for tests, written by the program's own creation code (the same
// the store tool uses), so that a test of any user of the store (web-service client, start-up,
// workflow) starts from a content it chose. Link the library `tampileur_test_store`.
//
//   TestEnvironment environment;
//   StoreContent content = TestStore::exampleContent();
//   content.config->dealerId = 42;        // any column; QVariant() stores NULL
//   content.quota.reset();                // leaves the quota table empty
//   TestStore::write(environment.storePath(), content);
//   TDBMain store(environment.storePath(), TestStore::kPassword);
//
// The example content: imei "356938035643809", username "partner", password "service-secret",
// dealer_id 7, parking_id 12, client_id 3, rule_type 1, quota 12.
namespace TestStore {

// The StorePassword the helpers write with (nine lower-case letters and digits, like a real one).
inline const QString kPassword = QStringLiteral("k7m2p9x4q");

StoreContent exampleContent();

// Writes (or replaces) the store file at `path`, creating its folders.
void write(const QString& path, const StoreContent& content = exampleContent(),
           const QString& password = kPassword);

} // namespace TestStore
