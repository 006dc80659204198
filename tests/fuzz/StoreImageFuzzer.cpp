// Decrypted bytes that may not be a sound SQLite database: opening checks them and refuses them
// with StoreError, or works; the store's statements then fail with StoreError or work. Never a
// crash, with SQLite's defensive settings on.

#include "validation/store/InMemoryDatabase.h"
#include "validation/store/StoreErrors.h"
#include "validation/store/StoreStatements.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        InMemoryDatabase database(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        if (!database.integrityProblem().isEmpty())
            return 0;
        for (const char* statement :
             {StoreStatements::kSelectQuota, StoreStatements::kSelectUsername,
              StoreStatements::kSelectImei, StoreStatements::kSelectDealerId}) {
            try {
                (void)database.scalar(QString::fromLatin1(statement));
            } catch (const StoreError&) {
            }
        }
        database.execute(StoreStatements::updateQuota(7));
        (void)database.image();
    } catch (const StoreError&) {
    }
    return 0;
}
