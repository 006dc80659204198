#include "validation/service/ServiceAnswer.h"

#include "net/HttpBodyText.h"

#include <cstdint>
#include <string>

namespace {

// Reads a JSON text without building it and stops at the first level beyond the limit, so a
// body nested thousands of levels deep costs no more than its first few levels. Also false
// for text that is not JSON.
class NestingCheck : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool open() { return ++depth_ <= ServiceAnswer::kMaxNesting; }
    bool close() {
        --depth_;
        return true;
    }

    int depth_ = 0;
};

// Parses JSON text; nothing when it is not JSON or nests deeper than the limit.
std::optional<nlohmann::json> parseLimited(const std::string& text) {
    NestingCheck check;
    if (!nlohmann::json::sax_parse(text, &check))
        return std::nullopt;
    nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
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
