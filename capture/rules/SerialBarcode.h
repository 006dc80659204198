#pragma once

#include <QString>

// A serial scanner's text as a barcode: without its first character, whatever it is, and
// without any carriage return or line feed, wherever they stand.
QString TrimSerialBarcode(const QString& Text);
