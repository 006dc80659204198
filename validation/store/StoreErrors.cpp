#include "validation/store/StoreErrors.h"

namespace {

QString openFailureMessage(const QString& path, const QString& detail) {
    return QStringLiteral("Impossible d'ouvrir la base du Tampileur « %1 » : %2.")
        .arg(path, detail);
}

} // namespace

StoreOpenError::StoreOpenError(const QString& path, Cause cause, const QString& detail)
    : std::runtime_error(openFailureMessage(path, detail).toStdString())
    , cause_(cause) {}

StoreError::StoreError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

ConversionError::ConversionError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

StoreExistsError::StoreExistsError(const QString& path)
    : std::runtime_error(
          QStringLiteral("La base du Tampileur « %1 » existe déjà ; elle n'a pas été remplacée.")
              .arg(path)
              .toStdString()) {}
