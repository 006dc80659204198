#include "InstallationSettings.h"

#include <QStandardPaths>

namespace {

QString missingSettingMessage(const QString& key, const QString& settingsFile) {
    return QStringLiteral("Le réglage « %1 » est absent ou vide dans le fichier de configuration "
                          "%2 (ni le fichier de l'utilisateur ni celui du système ne le donnent).")
        .arg(key, settingsFile);
}

} // namespace

MissingSettingError::MissingSettingError(const QString& key, const QString& settingsFile)
    : std::runtime_error(missingSettingMessage(key, settingsFile).toStdString())
    , key_(key) {}

InstallationSettings::InstallationSettings()
    : settings_(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Astrelin"),
                QStringLiteral("tampileur")) {}

QString InstallationSettings::serviceRootUrl() const {
    return required("ServiceRootURL");
}

QString InstallationSettings::storePassword() const {
    return required("StorePassword");
}

QString InstallationSettings::publisherName() const {
    return required("PublisherName");
}

QString InstallationSettings::serviceCaFile() const {
    return optional("ServiceCAFile");
}

QString InstallationSettings::sharedDocumentsFolder() const {
    const QString configured = optional("SharedDocumentsFolder");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString InstallationSettings::required(const char* key) const {
    const QString value = optional(key);
    if (value.isEmpty())
        throw MissingSettingError(QString::fromLatin1(key), settings_.fileName());
    return value;
}

QString InstallationSettings::optional(const char* key) const {
    return settings_.value(QString::fromLatin1(key)).toString();
}
