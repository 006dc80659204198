#include "validation/workflow/ValidationAnswer.h"

#include "validation/service/ServiceAnswer.h"

#include <nlohmann/json.hpp>

InvalidAnswerError::InvalidAnswerError()
    : std::runtime_error("La réponse du service n'est pas un objet JSON.") {}

ValidationAnswer ValidationAnswer::read(const QString& answer) {
    const QByteArray text = answer.toUtf8();
    const nlohmann::json document =
        nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!document.is_object())
        throw InvalidAnswerError();

    const auto status = document.find("status");
    if (status == document.end() || !status->is_string())
        return {};
    if (*status == "ok") {
        // The quota as the client reads it from every answer of the service.
        return {ValidationDisplay::Validated,
                ServiceAnswer::read(text, QByteArrayLiteral("application/json")).quota()};
    }
    if (*status == "error")
        return {ValidationDisplay::AlreadyValidated, 0};
    return {};
}
