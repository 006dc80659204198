#include "ValidationTask.h"

#include "TicketFormat.h"
#include "ValidationAnswer.h"
#include "ValidationServices.h"

std::optional<TValidationResult> RunValidation(const QString& ticket, TValidationServices& services,
                                               const std::function<bool()>& isInternetConnected) {
    if (!IsValidTicket(ticket))
        return TValidationResult{TValidationDisplay::NotRecognised};

    const QString LValidationStr = services.Validate(ticket);
    if (services.Abandoned())
        return std::nullopt;
    if (LValidationStr.isEmpty()) {
        if (!isInternetConnected())
            return TValidationResult{TValidationDisplay::CheckConnection};
        return std::nullopt;
    }

    const TValidationAnswer answer = TValidationAnswer::read(LValidationStr);
    if (!answer.display)
        return std::nullopt;
    TValidationResult result{*answer.display, answer.quota};
    if (result.display == TValidationDisplay::Validated) {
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
