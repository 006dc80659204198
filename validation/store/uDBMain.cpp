#include "validation/store/uDBMain.h"

#include "validation/store/EncryptedDatabase.h"
#include "validation/store/ScalarValue.h"
#include "validation/store/StoreStatements.h"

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

TDBMain::~TDBMain() = default;

void TDBMain::SqlUpdateQuota(int Quota) {
    impl_->execute(StoreStatements::updateQuota(Quota));
}

int TDBMain::SqlGetQuota() {
    return impl_->readInteger(StoreStatements::kSelectQuota);
}

QString TDBMain::SqlGetUsername() {
    return impl_->readText(StoreStatements::kSelectUsername);
}

QString TDBMain::SqlGetPassword() {
    return impl_->readText(StoreStatements::kSelectPassword);
}

QString TDBMain::SqlGetImei() {
    return impl_->readText(StoreStatements::kSelectImei);
}

QString TDBMain::SqlGetDealerId() {
    return impl_->readText(StoreStatements::kSelectDealerId);
}

QString TDBMain::SqlGetParkingId() {
    return impl_->readText(StoreStatements::kSelectParkingId);
}

QString TDBMain::SqlGetClientId() {
    return impl_->readText(StoreStatements::kSelectClientId);
}

QString TDBMain::SqlGetRuleType() {
    return impl_->readText(StoreStatements::kSelectRuleType);
}
