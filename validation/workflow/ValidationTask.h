#pragma once

#include "ValidationDisplay.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>

class TValidationServices;

// What one validation has to show: the display and, for a validated ticket, the answer's quota.
struct TValidationResult {
    TValidationDisplay display;
    int answerQuota = 0;
    // Set when the service validated the ticket but its new quota could not be stored: the
    // ticket is validated all the same, and the store's error is to be reported after the
    // outcome is shown.
    std::exception_ptr quotaNotStored = nullptr;
};

// The work of one validation, run on its background task: the format test, the request, and
// for a validated ticket the new quota in the store. Nothing is sent for a barcode that is not
// a ticket. Without an answer the outcome depends on isInternetConnected: "check connection"
// when there is no connection, nothing otherwise. A validation abandoned because the program is
// ending shows nothing and stores nothing. Throws for an answer that is not a JSON object, a
// quota that is not an integer, and store errors, except the one that stores the quota of a
// validated ticket (TValidationResult::quotaNotStored).
std::optional<TValidationResult> RunValidation(const QString& ticket, TValidationServices& services,
                                               const std::function<bool()>& isInternetConnected);
