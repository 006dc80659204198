#include "validation/store/ScalarValue.h"

#include "validation/store/StoreErrors.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
// Spelled out for compilers without class template argument deduction for aggregates.
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Messages name the kind of value, never the value: a column may hold a secret.
[[noreturn]] void failConversion(const char* what, const char* target) {
    throw ConversionError(
        QStringLiteral("La valeur lue dans la base (%1) ne peut pas être lue comme %2.")
            .arg(QString::fromUtf8(what), QString::fromUtf8(target)));
}

int checkedInt(qint64 value, const char* what) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        failConversion(what, "entier de 32 bits");
    return static_cast<int>(value);
}

} // namespace

QString ScalarConversion::toText(const ScalarValue& value) {
    return std::visit(
        Overloaded{
            [](NoValue) { return QString(); },
            [](NullValue) -> QString { failConversion("NULL", "texte"); },
            [](qint64 integer) { return QString::number(integer); },
            [](double real) { return QString::number(real, 'g', QLocale::FloatingPointShortest); },
            [](const QString& text) { return text; },
            [](const QByteArray&) -> QString { failConversion("blob", "texte"); },
        },
        value);
}

int ScalarConversion::toInteger(const ScalarValue& value) {
    return std::visit(Overloaded{
                          [](NoValue) { return 0; },
                          [](NullValue) -> int { failConversion("NULL", "entier"); },
                          [](qint64 integer) { return checkedInt(integer, "entier"); },
                          [](double real) -> int {
                              // Whole numbers within int only; the range test also rejects NaN and
                              // infinities.
                              if (!(real >= std::numeric_limits<int>::min() &&
                                    real <= std::numeric_limits<int>::max()) ||
                                  std::trunc(real) != real)
                                  failConversion("nombre réel", "entier");
                              return static_cast<int>(real);
                          },
                          [](const QString& text) {
                              const std::optional<qint64> parsed = parseDecimalInteger(text);
                              if (!parsed)
                                  failConversion("texte", "entier");
                              return checkedInt(*parsed, "texte");
                          },
                          [](const QByteArray&) -> int { failConversion("blob", "entier"); },
                      },
                      value);
}

std::optional<qint64> ScalarConversion::parseDecimalInteger(QStringView text) {
    QStringView digits = text;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar character : digits) {
        if (character < u'0' || character > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return parsed;
}
