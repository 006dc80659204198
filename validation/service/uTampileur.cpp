#include "validation/service/uTampileur.h"

#include "validation/service/ServiceAnswer.h"
#include "validation/store/uDBMain.h"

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
    , store_(store)
    , rootUrl_(endpoint.rootUrl)
    , transfer_(servicePolicy(endpoint)) {}

int TTampileur::GetQuotas() {
    const QString imei = store_.SqlGetImei();
    return send(ServiceRequest::quota(rootUrl_, imei)).quota();
}

QString TTampileur::Validate(const QString& ATicket) {
    ValidationParameters values;
    values.ticket = ATicket;
    values.imei = store_.SqlGetImei();
    values.dealerId = store_.SqlGetDealerId();
    values.parkingId = store_.SqlGetParkingId();
    values.clientId = store_.SqlGetClientId();
    values.ruleType = store_.SqlGetRuleType();
    return send(ServiceRequest::validation(rootUrl_, values)).compactText();
}

std::shared_ptr<const ServiceRequest> TTampileur::Request() const {
    const std::lock_guard lock(requestMutex_);
    return FRequest;
}

void TTampileur::cancelCalls() {
    cancellation_.cancel();
}

ServiceAnswer TTampileur::send(ServiceRequest request) {
    // This call keeps its own reference, so a call from another thread that replaces Request
    // meanwhile cannot release it under our feet.
    const auto current = std::make_shared<const ServiceRequest>(std::move(request));
    {
        const std::lock_guard lock(requestMutex_);
        FRequest = current;
    }
    try {
        const std::optional<HttpAnswer> answer =
            transfer_.perform(CurlTransfer::Method::Post, current->url, current->headers,
                              BasicCredentials{FUsername, FPassword}, &cancellation_);
        if (!answer)
            return {};
        return ServiceAnswer::read(answer->body, answer->contentType);
    } catch (const std::exception&) {
        // Whatever went wrong on the way to the service counts as no answer.
        return {};
    }
}
