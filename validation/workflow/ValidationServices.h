#pragma once

#include "ServiceEndpoint.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>

class TDBMain;
class TTampileur;

// The web-service client could not be created when the window was shown (its credentials could
// not be read from the store).
class MissingClientError : public std::runtime_error {
public:
    MissingClientError();
};

// The store and the web-service client as the validation reaches them from its background task
// and from the main thread. One lock serialises every store operation and every request, so no
// two of them ever overlap. Store errors reach the caller; the client swallows network and
// service failures as it always does.
class TValidationServices {
public:
    TValidationServices(TDBMain& store, ServiceEndpoint endpoint);
    ~TValidationServices();
    TValidationServices(const TValidationServices&) = delete;
    TValidationServices& operator=(const TValidationServices&) = delete;

    // Creates the web-service client with the credentials of the configuration row. Until it
    // has succeeded, Validate and GetQuotas throw MissingClientError.
    void CreateClient();

    QString Validate(const QString& ticket);
    int GetQuotas();
    void SqlUpdateQuota(int quota);
    int SqlGetQuota();

    // For a program that is ending: the request under way ends at once without an answer and
    // every later request fails the same way. Safe from any thread; not undone.
    void Abandon();
    bool Abandoned() const { return abandoned_.load(); }

private:
    TTampileur& client();

    TDBMain& store_;
    const ServiceEndpoint endpoint_;
    std::mutex lock_;
    // Written once under the lock; read without it only by Abandon, which the client allows.
    std::atomic<TTampileur*> clientForAbandon_{nullptr};
    std::unique_ptr<TTampileur> FTampileur;
    std::atomic<bool> abandoned_{false};
};
