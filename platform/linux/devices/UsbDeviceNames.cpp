#include "platform/linux/devices/UsbDeviceNames.h"

namespace {

QString hex(quint32 value, int width) {
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

} // namespace

std::optional<quint16> UsbDeviceNames::hexWord(const QString& text) {
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    for (const QChar c : text)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return std::nullopt;
    return static_cast<quint16>(text.toUInt(nullptr, 16));
}

QString UsbDeviceNames::hardwareId(const QString& idVendor, const QString& idProduct,
                                   const QString& bcdDevice) {
    const auto vendor = hexWord(idVendor);
    const auto product = hexWord(idProduct);
    const auto revision = hexWord(bcdDevice);
    if (!vendor || !product || !revision)
        return {};
    return QStringLiteral("USB\\VID_") + hex(*vendor, 4) + QStringLiteral("&PID_") +
           hex(*product, 4) + QStringLiteral("&REV_") + hex(*revision, 4);
}

QString UsbDeviceNames::rawInputKeyboardName(quint16 vendorId, quint16 productId,
                                             std::optional<quint8> interfaceNumber,
                                             const QString& instance) {
    QString name = QStringLiteral("\\\\?\\HID#VID_") + hex(vendorId, 4) + QStringLiteral("&PID_") +
                   hex(productId, 4);
    if (interfaceNumber)
        name += QStringLiteral("&MI_") + hex(*interfaceNumber, 2);
    return name + QLatin1Char('#') + instance + QLatin1Char('#') + kKeyboardInterfaceClass;
}
