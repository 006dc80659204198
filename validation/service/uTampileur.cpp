#include "uTampileur.h"

#include "ServiceAnswer.h"
#include "uDBMain.h"

#include <exception>

namespace {

TransferPolicy servicePolicy(const ServiceEndpoint& endpoint) {
    TransferPolicy policy;
    policy.schemes = TransferPolicy::Schemes::HttpsOnly;
    policy.redirections = TransferPolicy::Redirections::Follow;
    policy.extraCaFile = endpoint.extraCaFile;
    policy.connectTimeout = endpoint.connectTimeout;
    policy.readTimeout = endpoint.readTimeout;
    policy.maxBodyBytes = ServiceAnswer::kMaxBodyBytes;
    policy.overflow = TransferPolicy::Overflow::Fails;
    return policy;
}

} // namespace

TTampileur::TTampileur(const QString& UserName, const QString& Password, TDBMain& store,
                       const ServiceEndpoint& endpoint)
    : FUsername(UserName)
    , FPassword(Password)
    , FStore(store)
    , FRootUrl(endpoint.rootUrl)
    , FTransfer(servicePolicy(endpoint)) {}

int TTampileur::GetQuotas() {
    const QString imei = FStore.SqlGetImei();
    return send(ServiceRequest::quota(FRootUrl, imei)).quota();
}

QString TTampileur::Validate(const QString& ATicket) {
    ValidationParameters values;
    values.ticket = ATicket;
    values.imei = FStore.SqlGetImei();
    values.dealerId = FStore.SqlGetDealerId();
    values.parkingId = FStore.SqlGetParkingId();
    values.clientId = FStore.SqlGetClientId();
    values.ruleType = FStore.SqlGetRuleType();
    return send(ServiceRequest::validation(FRootUrl, values)).compactText();
}

std::shared_ptr<const ServiceRequest> TTampileur::Request() const {
    const std::lock_guard lock(FRequestMutex);
    return FRequest;
}

void TTampileur::CancelCalls() {
    FCancellation.cancel();
}

ServiceAnswer TTampileur::send(ServiceRequest request) {
    // This call keeps its own reference, so a call from another thread that replaces Request
    // meanwhile cannot release it under our feet.
    const auto current = std::make_shared<const ServiceRequest>(std::move(request));
    {
        const std::lock_guard lock(FRequestMutex);
        FRequest = current;
    }
    try {
        const std::optional<HttpAnswer> answer =
            FTransfer.perform(CurlTransfer::Method::Post, current->url, current->headers,
                              BasicCredentials{FUsername, FPassword}, &FCancellation);
        if (!answer)
            return {};
        return ServiceAnswer::read(answer->body, answer->contentType);
    } catch (const std::exception&) {
        // Whatever went wrong on the way to the service counts as no answer.
        return {};
    }
}
