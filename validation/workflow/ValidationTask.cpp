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
    if (answer.display == TValidationDisplay::Validated)
        services.SqlUpdateQuota(answer.quota);
    if (!answer.display)
        return std::nullopt;
    return TValidationResult{*answer.display, answer.quota};
}
