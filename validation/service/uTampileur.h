#pragma once

#include "net/CurlTransfer.h"
#include "validation/service/ServiceEndpoint.h"
#include "validation/service/ServiceRequest.h"

#include <QString>
#include <memory>
#include <mutex>

class ServiceAnswer;
class TDBMain;

// The validator's client of the operator's validation web service. Each call reads the
// configuration it sends from the store, sends exactly one POST and reads the JSON answer.
// Store errors reach the caller (and then nothing is sent); network and service failures are
// swallowed and give an empty result. Nothing is logged or shown.
class TTampileur {
public:
    TTampileur(const QString& UserName, const QString& Password, TDBMain& store,
               const ServiceEndpoint& endpoint);

    // The remaining quota the service reports; 0 without an answer or without "quota".
    // Throws InvalidQuotaError when "quota" is not an integer.
    int GetQuotas();
    // The service's JSON answer as compact text; empty text without a JSON answer.
    QString Validate(const QString& ATicket);
    // The request of the last call; none before the first call.
    std::shared_ptr<const ServiceRequest> Request() const;
    // Ends the calls under way within a fraction of a second and makes every later call fail
    // at once; both then give the empty result of a call without an answer. For a program
    // that is ending: safe from any thread, not undone.
    void cancelCalls();

private:
    ServiceAnswer send(ServiceRequest request);

    const QString FUsername;
    const QString FPassword;
    TDBMain& store_;
    const QString rootUrl_;
    const CurlTransfer transfer_;
    TransferCancellation cancellation_;

    mutable std::mutex requestMutex_;
    std::shared_ptr<const ServiceRequest> FRequest;
};
