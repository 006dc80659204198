/*
 * Cuts a serial scan down to its barcode; empty text stays empty.
 */
#include "capture/rules/SerialBarcode.h"

QString TrimSerialBarcode(const QString& Text) {
    QString barcode = Text.mid(1);
    barcode.remove(QChar(u'\n'));
    barcode.remove(QChar(u'\r'));
    return barcode;
}
