#include "ValidationServices.h"

#include "uDBMain.h"
#include "uTampileur.h"

MissingClientError::MissingClientError()
    : std::runtime_error("Les identifiants du service de validation n'ont pas pu être lus dans la "
                         "base locale au démarrage.") {}

TValidationServices::TValidationServices(TDBMain& store, ServiceEndpoint endpoint)
    : store_(store)
    , endpoint_(std::move(endpoint)) {}

TValidationServices::~TValidationServices() = default;

void TValidationServices::CreateClient() {
    const std::lock_guard lock(lock_);
    const QString userName = store_.SqlGetUsername();
    const QString password = store_.SqlGetPassword();
    FTampileur = std::make_unique<TTampileur>(userName, password, store_, endpoint_);
    clientForAbandon_.store(FTampileur.get());
    if (abandoned_.load())
        FTampileur->CancelCalls();
}

QString TValidationServices::Validate(const QString& ticket) {
    const std::lock_guard lock(lock_);
    return client().Validate(ticket);
}

int TValidationServices::GetQuotas() {
    const std::lock_guard lock(lock_);
    return client().GetQuotas();
}

void TValidationServices::SqlUpdateQuota(int quota) {
    const std::lock_guard lock(lock_);
    store_.SqlUpdateQuota(quota);
}

int TValidationServices::SqlGetQuota() {
    const std::lock_guard lock(lock_);
    return store_.SqlGetQuota();
}

void TValidationServices::Abandon() {
    abandoned_.store(true);
    if (TTampileur* client = clientForAbandon_.load())
        client->CancelCalls();
}

TTampileur& TValidationServices::client() {
    if (!FTampileur)
        throw MissingClientError();
    return *FTampileur;
}
