#pragma once

#include "validation/workflow/ValidationDisplay.h"

#include <QString>
#include <optional>
#include <stdexcept>

// The service's answer to a validation is JSON but not a JSON object.
class InvalidAnswerError : public std::runtime_error {
public:
    InvalidAnswerError();
};

// What a validation makes of the service's answer: "status" "ok" (exactly, case included) is a
// validated ticket with the remaining quota, "error" a ticket already validated, and any other
// status, or none, shows nothing.
struct ValidationAnswer {
    std::optional<ValidationDisplay> display;
    // The answer's "quota" (0 when absent or null); read only for a validated ticket.
    int quota = 0;

    // Reads the answer as the web-service client hands it over (compact JSON text, not empty).
    // Throws InvalidAnswerError when it is not a JSON object, and InvalidQuotaError when a
    // validated ticket's "quota" is not an integer.
    static ValidationAnswer read(const QString& answer);
};
