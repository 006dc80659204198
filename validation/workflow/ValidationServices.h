#pragma once

#include "validation/service/ServiceEndpoint.h"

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
// and from the main thread. One lock serialises their use: a request and the store write of its
// answer are made under it together (Exclusive), so that no other request or store write comes
// between them. Store errors reach the caller; the client swallows network and service failures
// as it always does.
class ValidationServices {
public:
    // One operation that nothing may come between: a request to the service and the store
    // write of what it answered. Holds the lock from its making to its end.
    class Exclusive {
    public:
        QString Validate(const QString& ticket);
        int GetQuotas();
        void SqlUpdateQuota(int quota);

    private:
        friend class ValidationServices;
        explicit Exclusive(ValidationServices& services);

        ValidationServices& services_;
        std::unique_lock<std::mutex> lock_;
    };

    ValidationServices(TDBMain& store, ServiceEndpoint endpoint);
    ~ValidationServices();
    ValidationServices(const ValidationServices&) = delete;
    ValidationServices& operator=(const ValidationServices&) = delete;

    // Creates the web-service client with the credentials of the configuration row. Until it
    // has succeeded, Validate and GetQuotas throw MissingClientError.
    void createClient();

    // Waits until the operation under way, if any, is over.
    Exclusive use();
    // Reads the store alone, without waiting for a request under way.
    int SqlGetQuota();

    // For a program that is ending: the request under way ends at once without an answer and
    // every later request fails the same way. Safe from any thread, and never waits for the
    // lock; not undone.
    void abandon();
    bool abandoned() const { return abandoned_.load(); }

private:
    TTampileur& client();

    TDBMain& store_;
    const ServiceEndpoint endpoint_;
    std::mutex lock_;
    // Written once under the lock; read without it only by Abandon, which the client allows.
    std::atomic<TTampileur*> clientForAbandon_{nullptr};
    std::unique_ptr<TTampileur> client_;
    std::atomic<bool> abandoned_{false};
};
