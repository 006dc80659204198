#pragma once

#include <QString>
#include <chrono>

// Where the validation web service lives and how long a call may wait for it.
struct ServiceEndpoint {
    // ServiceRootURL: scheme and host of the service, no path, no trailing "/".
    QString rootUrl;
    // ServiceCAFile: an extra trusted certificate authority bundle, trusted on top of the
    // system's store; empty when none is configured.
    QString extraCaFile;
    // Longest wait for the connection (name resolution and TLS included).
    std::chrono::milliseconds connectTimeout{30000};
    // Longest time without a single byte from the service once connected. A call never lasts
    // longer than both time-outs together, however the service sends its answer.
    std::chrono::milliseconds readTimeout{30000};
};
