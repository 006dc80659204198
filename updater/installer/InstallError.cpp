/*
 * Builds the installer's exceptions, whose what() holds the message as UTF-8, and turns errno
 * values into text decoded from the locale's encoding.
 */
#include "updater/installer/InstallError.h"

#include <cstring>

InstallError::InstallError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

InstallError InstallError::tooLarge(const QString& name, qint64 maxBytes) {
    return InstallError(
        QStringLiteral("%1 dépasse la taille admise (%2 octets).").arg(name).arg(maxBytes));
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
