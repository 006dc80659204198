#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// One name=value pair of a query string. The name goes out as it stands; the value is encoded.
struct QueryParameter {
    QByteArray name;
    QString value;
};

// The application/x-www-form-urlencoded form of one value, as the WHATWG URL standard
// serialises it: the text as UTF-8, ASCII letters, digits and "*-._" unchanged, a space as "+",
// every other byte as "%" and two upper-case hexadecimal digits.
QByteArray formUrlEncode(const QString& value);

// "name=value&name=value..." in the given order, each value form-encoded.
QByteArray buildQuery(const std::vector<QueryParameter>& parameters);
