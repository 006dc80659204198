#pragma once

#include "validation/workflow/ValidationDisplay.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>

class ValidationServices;

// What one validation has to show: the display and, for a validated ticket, the answer's quota.
struct ValidationResult {
    ValidationDisplay display;
    int answerQuota = 0;
    // Set when the service validated the ticket but its new quota could not be stored: the
    // ticket is validated all the same, and the store's error is to be reported after the
    // outcome is shown.
    std::exception_ptr quotaNotStored = nullptr;
};

// The work of one validation, run on its background task: the format test, the request, and
// for a validated ticket the new quota in the store, the request and the store write with no
// other use of the services between them. Nothing is sent for a barcode that is not a ticket.
// Without an answer the outcome depends on isInternetConnected: "check connection" when there
// is no connection, nothing otherwise. A request cut short because the program is ending shows
// nothing and stores nothing; an answer that came before is stored all the same. Throws for an
// answer that is not a JSON object, a quota that is not an integer, and store errors, except the
// one that stores the quota of a validated ticket (ValidationResult::quotaNotStored).
std::optional<ValidationResult> runValidation(const QString& ticket, ValidationServices& services,
                                              const std::function<bool()>& isInternetConnected);

// The work of the quota refresh, off the main thread: asks the service for the quota and stores
// it, with no other use of the services between the two, so that no validation's newer quota
// can be overwritten. The quota stored; nothing when the program is ending and the request was
// abandoned (nothing is stored then). Throws InvalidQuotaError for a quota that is not an
// integer, and store errors.
std::optional<int> refreshQuota(ValidationServices& services);
