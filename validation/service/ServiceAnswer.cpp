#include "ServiceAnswer.h"

#include "HttpBodyText.h"

#include <cstdint>
#include <string>

namespace {

// Parses JSON text; nothing when it is not JSON or nests deeper than the limit.
std::optional<nlohmann::json> parseLimited(const std::string& text) {
    bool tooDeep = false;
    const nlohmann::json::parser_callback_t watchDepth =
        [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                               event == nlohmann::json::parse_event_t::array_start;
            if (opens && depth >= ServiceAnswer::kMaxNesting)
                tooDeep = true;
            return !tooDeep;
        };
    nlohmann::json document = nlohmann::json::parse(text, watchDepth, /*allow_exceptions=*/false);
    if (tooDeep || document.is_discarded())
        return std::nullopt;
    return document;
}

} // namespace

InvalidQuotaError::InvalidQuotaError()
    : std::runtime_error("La réponse du service donne un quota qui n'est pas un nombre entier.") {}

ServiceAnswer::ServiceAnswer(nlohmann::json document)
    : document_(std::move(document)) {}

ServiceAnswer ServiceAnswer::read(const QByteArray& body, const QByteArray& contentType) {
    if (body.isEmpty() || static_cast<std::size_t>(body.size()) > kMaxBodyBytes)
        return {};
    std::optional<nlohmann::json> document =
        parseLimited(decodeHttpBody(body, contentType).toStdString());
    if (!document)
        return {};
    return ServiceAnswer(std::move(*document));
}

QString ServiceAnswer::compactText() const {
    if (!document_)
        return {};
    return QString::fromStdString(
        document_->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

int ServiceAnswer::quota() const {
    if (!document_ || !document_->is_object())
        return 0;
    const auto member = document_->find("quota");
    if (member == document_->end() || member->is_null())
        return 0;
    if (!member->is_number_integer())
        throw InvalidQuotaError();
    // Signed and unsigned members alike: keep the low 32 bits of the 64-bit value.
    const auto bits = member->is_number_unsigned()
                          ? member->get<std::uint64_t>()
                          : static_cast<std::uint64_t>(member->get<std::int64_t>());
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}
