#include "capture/rules/RawInputNames.h"

namespace {

// Reads `digits` as a hexadecimal number, as the platform's string-to-integer conversion of
// "$" + digits does: 1 to 4 hexadecimal digits, nothing else.
quint16 hexadecimal(const QString& digits, const QString& name) {
    bool ok = !digits.isEmpty() && digits.size() <= 4;
    for (const QChar c : digits)
        ok = ok && (c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c));
    if (!ok)
        throw DeviceNameError(QStringLiteral("'$%1' is not a valid integer value (%2)")
                                  .arg(digits, name)
                                  .toStdString());
    return static_cast<quint16>(digits.toUInt(nullptr, 16));
}

quint16 numberAt(const QString& Name, const QString& marker, qsizetype position) {
    if (!Name.contains(marker))
        return 0;
    return hexadecimal(Name.mid(position - 1, 4), Name);
}

} // namespace

QString NormalizeDeviceName(const QString& Path) {
    const qsizetype last = Path.lastIndexOf(QLatin1Char('#'));
    return last < 0 ? Path : Path.left(last + 1);
}

QString SerialNum(const QString& Name) {
    const QStringList fields = Name.split(QLatin1Char('#'));
    if (fields.size() < 2)
        throw DeviceNameError(
            QStringLiteral("List index out of bounds (%1)").arg(Name).toStdString());
    return fields.at(fields.size() - 2);
}

quint16 VendorID(const QString& Name) {
    return numberAt(Name, QStringLiteral("VID_"), 13);
}

quint16 ProductID(const QString& Name) {
    return numberAt(Name, QStringLiteral("&PID_"), 22);
}

bool IsComposite(const QString& Name) {
    return Name.contains(QStringLiteral("&MI_"));
}

quint16 Revision(const QString& Name) {
    const QString marker = QStringLiteral("&REV_");
    const qsizetype at = Name.indexOf(marker);
    return at < 0 ? 0 : hexadecimal(Name.mid(at + marker.size(), 4), Name);
}

int FindMatchStr(const QStringList& Strings, const QString& SubStr) {
    if (SubStr.isEmpty())
        return -1;
    for (int i = 0; i < Strings.size(); ++i)
        if (Strings.at(i).contains(SubStr, Qt::CaseSensitive))
            return i;
    return -1;
}
