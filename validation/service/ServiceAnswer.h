#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

// The service's answer carries a "quota" that is not an integer (text, fraction, boolean, or a
// number beyond the 64-bit range).
class InvalidQuotaError : public std::runtime_error {
public:
    InvalidQuotaError();
};

// What the validation web service answered, as far as the validator reads it. An answer
// holds a JSON document when its body parses as JSON, whatever the HTTP status; an empty
// body, text that is not JSON, or a body over the size or nesting limits is no answer.
class ServiceAnswer {
public:
    // Bodies above this size are not read at all.
    static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
    // Deeper documents are refused: the service's answers are flat, and printing a document
    // again recurses once per level.
    static constexpr int kMaxNesting = 64;

    // No answer.
    ServiceAnswer() = default;
    // Reads a body, decoded with the charset its Content-Type names (UTF-8 by default).
    static ServiceAnswer read(const QByteArray& body, const QByteArray& contentType);

    bool hasDocument() const { return document_.has_value(); }
    // The document printed again as compact JSON; empty text without a document.
    QString compactText() const;
    // The low 32 bits of the integer member "quota"; 0 without a document, for a document that
    // is not an object, and for an absent or null "quota". Throws InvalidQuotaError when
    // "quota" is there but not an integer.
    int quota() const;

private:
    explicit ServiceAnswer(nlohmann::json document);

    std::optional<nlohmann::json> document_;
};
