#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The configuration values a validation request carries, each as read from the store.
struct ValidationParameters {
    QString ticket;
    QString dealerId;
    QString parkingId;
    QString clientId;
    QString ruleType;
    QString imei;
};

// One request to the validation web service, as the service must receive it: a POST with an
// empty form-encoded body to the API base, "/" and a resource, with the query in a fixed order.
// The Basic credentials are not part of it: the transport adds them, so that they never follow
// a redirection to another host.
struct ServiceRequest {
    QByteArray url;
    // "Name: value" lines set by the client, in order.
    QList<QByteArray> headers;

    static ServiceRequest quota(const QString& rootUrl, const QString& imei);
    static ServiceRequest validation(const QString& rootUrl, const ValidationParameters& values);
};
