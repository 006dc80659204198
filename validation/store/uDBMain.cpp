#include "validation/store/uDBMain.h"

#include "validation/store/EncryptedDatabase.h"
#include "validation/store/ScalarValue.h"
#include "validation/store/StoreStatements.h"

#include <stdexcept>

class TDBMain::Impl {
public:
    Impl(const QString& path, const QString& password)
        : database_(path, password) {}

    QString readText(const char* statement) {
        return ScalarConversion::toText(database_.scalar(QString::fromLatin1(statement)));
    }

    int readInteger(const char* statement) {
        return ScalarConversion::toInteger(database_.scalar(QString::fromLatin1(statement)));
    }

    void execute(const QString& statement) { database_.execute(statement); }

private:
    EncryptedDatabase database_;
};

TDBMain::TDBMain(const QString& path, const QString& password)
    : impl_(std::make_unique<Impl>(path, password)) {}

TDBMain::TDBMain(std::future<std::unique_ptr<Impl>> opening)
    : opening_(std::move(opening)) {}

std::unique_ptr<TDBMain> TDBMain::openInBackground(const QString& path, const QString& password) {
    // Where no thread can be started, the store opens in waitUntilOpen.
    return std::unique_ptr<TDBMain>(
        new TDBMain(std::async(std::launch::async | std::launch::deferred, [path, password] {
            return std::make_unique<Impl>(path, password);
        })));
}

void TDBMain::waitUntilOpen() {
    if (opening_.valid())
        impl_ = opening_.get();
}

// An opening never waited for ends before the store goes.
TDBMain::~TDBMain() = default;

TDBMain::Impl& TDBMain::impl() {
    if (!impl_)
        throw std::logic_error("the store is used before it is open");
    return *impl_;
}

void TDBMain::SqlUpdateQuota(int Quota) {
    impl().execute(StoreStatements::updateQuota(Quota));
}

int TDBMain::SqlGetQuota() {
    return impl().readInteger(StoreStatements::kSelectQuota);
}

QString TDBMain::SqlGetUsername() {
    return impl().readText(StoreStatements::kSelectUsername);
}

QString TDBMain::SqlGetPassword() {
    return impl().readText(StoreStatements::kSelectPassword);
}

QString TDBMain::SqlGetImei() {
    return impl().readText(StoreStatements::kSelectImei);
}

QString TDBMain::SqlGetDealerId() {
    return impl().readText(StoreStatements::kSelectDealerId);
}

QString TDBMain::SqlGetParkingId() {
    return impl().readText(StoreStatements::kSelectParkingId);
}

QString TDBMain::SqlGetClientId() {
    return impl().readText(StoreStatements::kSelectClientId);
}

QString TDBMain::SqlGetRuleType() {
    return impl().readText(StoreStatements::kSelectRuleType);
}
