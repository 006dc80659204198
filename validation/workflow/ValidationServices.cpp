#include "validation/workflow/ValidationServices.h"

#include "validation/service/uTampileur.h"
#include "validation/store/uDBMain.h"

MissingClientError::MissingClientError()
    : std::runtime_error("Les identifiants du service de validation n'ont pas pu être lus dans la "
                         "base locale au démarrage.") {}

ValidationServices::ValidationServices(TDBMain& store, ServiceEndpoint endpoint)
    : store_(store)
    , endpoint_(std::move(endpoint)) {}

ValidationServices::~ValidationServices() = default;

void ValidationServices::createClient() {
    const std::lock_guard lock(lock_);
    const QString userName = store_.SqlGetUsername();
    const QString password = store_.SqlGetPassword();
    client_ = std::make_unique<TTampileur>(userName, password, store_, endpoint_);
    clientForAbandon_.store(client_.get());
    if (abandoned_.load())
        client_->cancelCalls();
}

ValidationServices::Exclusive::Exclusive(ValidationServices& services)
    : services_(services)
    , lock_(services.lock_) {}

QString ValidationServices::Exclusive::Validate(const QString& ticket) {
    return services_.client().Validate(ticket);
}

int ValidationServices::Exclusive::GetQuotas() {
    return services_.client().GetQuotas();
}

void ValidationServices::Exclusive::SqlUpdateQuota(int quota) {
    services_.store_.SqlUpdateQuota(quota);
}

ValidationServices::Exclusive ValidationServices::use() {
    return Exclusive(*this);
}

int ValidationServices::SqlGetQuota() {
    // The store runs one statement at a time itself: the main thread reads it without waiting
    // behind a request under way.
    return store_.SqlGetQuota();
}

void ValidationServices::abandon() {
    abandoned_.store(true);
    if (TTampileur* client = clientForAbandon_.load())
        client->cancelCalls();
}

TTampileur& ValidationServices::client() {
    if (!client_)
        throw MissingClientError();
    return *client_;
}
