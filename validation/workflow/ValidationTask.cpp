#include "ValidationTask.h"

#include "TicketFormat.h"
#include "ValidationAnswer.h"
#include "ValidationServices.h"

namespace {

// What an answer shows, with its quota stored for a validated ticket.
std::optional<TValidationResult> settle(const QString& LValidationStr,
                                        TValidationServices::Exclusive& services) {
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

} // namespace

std::optional<TValidationResult> RunValidation(const QString& ticket, TValidationServices& services,
                                               const std::function<bool()>& isInternetConnected) {
    if (!IsValidTicket(ticket))
        return TValidationResult{TValidationDisplay::NotRecognised};

    {
        // The answer's quota is stored before anything else reaches the service or the store:
        // a quota refresh answered before this validation cannot store its older quota after.
        TValidationServices::Exclusive exclusive = services.Use();
        const QString LValidationStr = exclusive.Validate(ticket);
        // An answer that came is stored also when the program is ending meanwhile, so that
        // the store does not fall behind the service.
        if (!LValidationStr.isEmpty())
            return settle(LValidationStr, exclusive);
    }
    // The request was cut short because the program is ending: nothing to show.
    if (services.Abandoned())
        return std::nullopt;
    if (!isInternetConnected())
        return TValidationResult{TValidationDisplay::CheckConnection};
    return std::nullopt;
}

std::optional<int> RefreshQuota(TValidationServices& services) {
    TValidationServices::Exclusive exclusive = services.Use();
    const int LQuotas = exclusive.GetQuotas();
    // A request cut short because the program is ending reads as 0, which is no quota.
    if (services.Abandoned())
        return std::nullopt;
    exclusive.SqlUpdateQuota(LQuotas);
    return LQuotas;
}
