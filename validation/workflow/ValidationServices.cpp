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

TValidationServices::Exclusive::Exclusive(TValidationServices& services)
    : services_(services)
    , lock_(services.lock_) {}

QString TValidationServices::Exclusive::Validate(const QString& ticket) {
    return services_.client().Validate(ticket);
}

int TValidationServices::Exclusive::GetQuotas() {
    return services_.client().GetQuotas();
}

void TValidationServices::Exclusive::SqlUpdateQuota(int quota) {
    services_.store_.SqlUpdateQuota(quota);
}

TValidationServices::Exclusive TValidationServices::Use() {
    return Exclusive(*this);
}

int TValidationServices::SqlGetQuota() {
    // The store runs one statement at a time itself: the main thread reads it without waiting
    // behind a request under way.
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
