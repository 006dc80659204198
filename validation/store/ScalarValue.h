#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

// The result of a scalar query: the first column of the first row, as SQLite returned it.
struct NoValue { // the query gave no row (or no column)
    bool operator==(const NoValue&) const = default;
};
struct NullValue {
    bool operator==(const NullValue&) const = default;
};
using ScalarValue = std::variant<NoValue, NullValue, qint64, double, QString, QByteArray>;

// How a scalar result reads as the type its caller needs:
//
//   result            as text                        as integer
//   no row/column     empty text                     0
//   NULL              ConversionError                ConversionError
//   integer           its decimal form               the value (ConversionError beyond int)
//   real              SQLite's own text of it        the value when it is a whole number within
//                                                    int, else ConversionError
//   text              the text                       the value when the text is a decimal
//                                                    integer within int, else ConversionError
//   blob              ConversionError                ConversionError
namespace ScalarConversion {

QString toText(const ScalarValue& value);
int toInteger(const ScalarValue& value);

// A decimal integer: an optional sign followed by ASCII digits only, no spaces, within the
// 64-bit range.
std::optional<qint64> parseDecimalInteger(QStringView text);

} // namespace ScalarConversion

// One column of a row read whole (the store tool shows rows column by column).
struct ColumnValue {
    QString name;
    ScalarValue value;
};
