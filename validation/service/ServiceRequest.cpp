#include "validation/service/ServiceRequest.h"

#include "validation/service/FormUrlEncoding.h"

namespace {

QList<QByteArray> serviceHeaders() {
    // The trailing comma of Accept is what the service has always received; keep it.
    return {
        QByteArrayLiteral("Content-Type: application/x-www-form-urlencoded"),
        QByteArrayLiteral("Accept: application/json, text/plain; q=0.9, text/html;q=0.8,"),
        QByteArrayLiteral("Accept-Charset: utf-8, *;q=0.8"),
    };
}

ServiceRequest post(const QString& rootUrl, const char* resource,
                    const std::vector<QueryParameter>& parameters) {
    ServiceRequest request;
    request.url = rootUrl.toUtf8() + "/v1/api/" + resource + '?' + buildQuery(parameters);
    request.headers = serviceHeaders();
    return request;
}

} // namespace

ServiceRequest ServiceRequest::quota(const QString& rootUrl, const QString& imei) {
    return post(rootUrl, "quota", {{"imei", imei}});
}

ServiceRequest ServiceRequest::validation(const QString& rootUrl,
                                          const ValidationParameters& values) {
    return post(rootUrl, "tickets/validate",
                {{"ticket_id", values.ticket},
                 {"dealer_id", values.dealerId},
                 {"parking_id", values.parkingId},
                 {"client_id", values.clientId},
                 {"type", values.ruleType},
                 {"imei", values.imei}});
}
