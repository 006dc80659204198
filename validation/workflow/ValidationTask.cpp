#include "validation/workflow/ValidationTask.h"

#include "validation/workflow/TicketFormat.h"
#include "validation/workflow/ValidationAnswer.h"
#include "validation/workflow/ValidationServices.h"

namespace {

// What an answer shows, with its quota stored for a validated ticket.
std::optional<ValidationResult> settle(const QString& LValidationStr,
                                       ValidationServices::Exclusive& services) {
    const ValidationAnswer answer = ValidationAnswer::read(LValidationStr);
    if (!answer.display)
        return std::nullopt;
    ValidationResult result{*answer.display, answer.quota};
    if (result.display == ValidationDisplay::Validated) {
        // The operator has validated the ticket by now: a store that cannot take the new quota
        // (a full disk, a read-only folder) must not hide that from the counter.
        try {
            services.SqlUpdateQuota(answer.quota);
        } catch (...) {
            result.quotaNotStored = std::current_exception();
        }
    }
    return result;
}

} // namespace

std::optional<ValidationResult> runValidation(const QString& ticket, ValidationServices& services,
                                              const std::function<bool()>& isInternetConnected) {
    if (!IsValidTicket(ticket))
        return ValidationResult{ValidationDisplay::NotRecognised};

    {
        // The answer's quota is stored before anything else reaches the service or the store:
        // a quota refresh answered before this validation cannot store its older quota after.
        ValidationServices::Exclusive exclusive = services.use();
        const QString LValidationStr = exclusive.Validate(ticket);
        // An answer that came is stored also when the program is ending meanwhile, so that
        // the store does not fall behind the service.
        if (!LValidationStr.isEmpty())
            return settle(LValidationStr, exclusive);
    }
    // The request was cut short because the program is ending: nothing to show.
    if (services.abandoned())
        return std::nullopt;
    if (!isInternetConnected())
        return ValidationResult{ValidationDisplay::CheckConnection};
    return std::nullopt;
}

std::optional<int> refreshQuota(ValidationServices& services) {
    ValidationServices::Exclusive exclusive = services.use();
    const int LQuotas = exclusive.GetQuotas();
    // A request cut short because the program is ending reads as 0, which is no quota.
    if (services.abandoned())
        return std::nullopt;
    exclusive.SqlUpdateQuota(LQuotas);
    return LQuotas;
}
