/*
 * Reads the user's and the system's settings files into two maps, then answers lookups from those
 * maps without touching the files again. load() is the way in; the from() functions then pull each
 * program's keys through required(), optional() and systemOnly(), which differ in what they do
 * about absent, empty or misplaced keys. Failures leave as SettingsError or its subclass, which
 * readProgramSettings turns into a message. The maps stay separate, instead of being merged,
 * because errors must name the file at fault and some keys may come from one file only.
 */
#include "common/InstallationSettings.h"

#include "common/SettingsText.h"
#include "platform/PublicDocuments.h"
#include "platform/SettingsFiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A missing file holds no settings; one that exists must be readable and well written.
QMap<QString, QString> readSettingsFile(const QString& path) {
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsError(
            QStringLiteral("Le fichier de configuration %1 ne peut pas être lu (%2).")
                .arg(path, file.errorString()));
    // The parser knows only the text, so its error is rethrown with the path added. The change of
    // type matters too: readProgramSettings catches SettingsError, and a SettingsTextError would
    // not be reported as a settings problem unless it were converted here.
    try {
        return parseSettingsText(file.readAll());
    } catch (const SettingsTextError& error) {
        throw SettingsError(QStringLiteral("Le fichier de configuration %1 est mal écrit, %2.")
                                .arg(path, QString::fromUtf8(error.what())));
    }
}

} // namespace

// toStdString encodes as UTF-8; whoever reads what() must decode it with fromUtf8, or the French
// accents are garbled.
SettingsError::SettingsError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

MissingSettingError::MissingSettingError(const QString& key, const QString& message)
    : SettingsError(message)
    , key_(key) {}

MissingSettingError MissingSettingError::absent(const QString& key, const QString& userFile,
                                                const QString& systemFile) {
    return MissingSettingError(key, QStringLiteral("Le réglage « %1 » est absent : ni le fichier "
                                                   "de configuration %2 ni %3 ne le donnent.")
                                        .arg(key, userFile, systemFile));
}

MissingSettingError MissingSettingError::setEmpty(const QString& key, const QString& file,
                                                  const QString& hiddenFile) {
    QString message =
        QStringLiteral("Le réglage « %1 » est vide dans le fichier de configuration %2")
            .arg(key, file);
    // Each piece of the message is filled by its own arg() before it is appended, so %1 here is
    // the hidden file and %2 the key, unlike in the first piece.
    if (!hiddenFile.isEmpty())
        message += QStringLiteral(", qui l'emporte sur le fichier %1 : retirez-en la ligne "
                                  "« %2= » ou donnez-lui une valeur.")
                       .arg(hiddenFile, key);
    else
        message += QStringLiteral(" : donnez-lui une valeur.");
    return MissingSettingError(key, message);
}

InstallationSettings::InstallationSettings(QString userFile, QString systemFile,
                                           QMap<QString, QString> userValues,
                                           QMap<QString, QString> systemValues)
    : userFile_(std::move(userFile))
    , systemFile_(std::move(systemFile))
    , userValues_(std::move(userValues))
    , systemValues_(std::move(systemValues)) {}

InstallationSettings InstallationSettings::load() {
    const QString userFile = userSettingsFile();
    const QString systemFile = systemSettingsFile();
    // A file may be missing, but its path may not be unknown: an empty path would otherwise pass
    // for a missing file and its settings would be silently ignored.
    if (userFile.isEmpty() || systemFile.isEmpty())
        throw SettingsError(QStringLiteral("Le système ne donne pas le dossier des fichiers de "
                                           "configuration."));
    // Read before the user's file, so when both are faulty the error names the system's.
    QMap<QString, QString> systemValues = readSettingsFile(systemFile);
    return InstallationSettings(userFile, systemFile, readSettingsFile(userFile),
                                std::move(systemValues));
}

// Relies on optional() for precedence and looks at the maps again only to explain an empty result.
// With "PublisherName=" in the user's file and "PublisherName=X" in the system's, the lookup gives
// the empty text, and the error names the user's file although X exists.
QString InstallationSettings::required(const QString& key) const {
    const QString value = optional(key);
    if (!value.isEmpty())
        return value;
    // Tested before the system's map because an empty user entry is the one that took effect.
    if (userValues_.contains(key))
        throw MissingSettingError::setEmpty(key, userFile_, systemFile_);
    // Reached only when the user's file lacks the key, so no other file's value is hidden and the
    // last argument is empty.
    if (systemValues_.contains(key))
        throw MissingSettingError::setEmpty(key, systemFile_, QString());
    throw MissingSettingError::absent(key, userFile_, systemFile_);
}

QString InstallationSettings::optional(const QString& key) const {
    // The user's keys win.
    const auto user = userValues_.constFind(key);
    // Presence decides, not content: an empty user value is returned as it is, without falling
    // back to the system's. A key in neither map gives an empty string, so the result alone does
    // not tell absent from empty.
    return user != userValues_.constEnd() ? *user : systemValues_.value(key);
}

QString InstallationSettings::systemOnly(const QString& key) const {
    // The key is refused, not ignored, even when both files give the same value.
    if (userValues_.contains(key))
        throw SettingsError(
            QStringLiteral("Le réglage « %1 » ne peut être donné que par le fichier de "
                           "configuration du système %2 : retirez-le du fichier %3.")
                .arg(key, systemFile_, userFile_));
    return systemValues_.value(key);
}

QString InstallationSettings::sharedDocumentsFolder() const {
    // Empty counts as absent here, unlike in required(). An empty entry in the user's file
    // therefore hides a folder set in the system's file and leads to the public documents.
    const QString configured = optional(QStringLiteral("SharedDocumentsFolder"));
    if (!configured.isEmpty())
        return configured;
    const QString shared = publicDocumentsFolder();
    if (shared.isEmpty())
        throw SettingsError(QStringLiteral("Le dossier des documents publics est introuvable : "
                                           "donnez « SharedDocumentsFolder » dans le fichier de "
                                           "configuration %1.")
                                .arg(systemFile_));
    return shared;
}

// The order of the reads decides which error is seen: with both ServiceRootURL and StorePassword
// missing, only ServiceRootURL is reported. ServiceCAFile does not stop the start when absent; it
// is left empty.
ValidatorSettings ValidatorSettings::from(const InstallationSettings& settings) {
    ValidatorSettings values;
    values.serviceRootUrl = settings.required(QStringLiteral("ServiceRootURL"));
    values.storePassword = settings.required(QStringLiteral("StorePassword"));
    values.publisherName = settings.required(QStringLiteral("PublisherName"));
    values.sharedDocumentsFolder = settings.sharedDocumentsFolder();
    values.serviceCaFile = settings.optional(QStringLiteral("ServiceCAFile"));
    return values;
}

// Neither key is required at this level; whether the two values fit together is checked in
// UpdaterSettings::from.
SystemUpdateSettings SystemUpdateSettings::from(const InstallationSettings& settings) {
    SystemUpdateSettings values;
    values.updatePublicKey = settings.systemOnly(QStringLiteral("UpdatePublicKey"));
    values.updateDownloadFolder = settings.systemOnly(QStringLiteral("UpdateDownloadFolder"));
    return values;
}

UpdaterSettings UpdaterSettings::from(const InstallationSettings& settings) {
    UpdaterSettings values;
    values.updateInfoUrl = settings.required(QStringLiteral("UpdateInfoURL"));
    values.updateFallbackInfoUrl = settings.required(QStringLiteral("UpdateFallbackInfoURL"));
    values.updateUserName = settings.required(QStringLiteral("UpdateUserName"));
    values.updatePassword = settings.required(QStringLiteral("UpdatePassword"));
    values.updateCaFile = settings.optional(QStringLiteral("UpdateCAFile"));
    values.sharedDocumentsFolder = settings.sharedDocumentsFolder();
    // Read through SystemUpdateSettings, not optional(), so that a user's file giving either key
    // makes the whole read fail.
    const SystemUpdateSettings system = SystemUpdateSettings::from(settings);
    // The download folder is the package's hand-over to its installer, which installs signed
    // updates only: without the key every download would end the validators for nothing.
    if (!system.updateDownloadFolder.isEmpty() && system.updatePublicKey.isEmpty())
        throw SettingsError(QStringLiteral("Le réglage « UpdatePublicKey » est absent ou vide dans "
                                           "le fichier de configuration du système %1, qui donne "
                                           "« UpdateDownloadFolder » : les mises à jour n'y sont "
                                           "installées que signées. Donnez-y la clé publique de "
                                           "l'opérateur ; aucune mise à jour n'est téléchargée.")
                                .arg(settings.systemFile()));
    // Reached with both values, with neither, or with a key but no folder; only a folder without a
    // key is refused above.
    values.updatePublicKey = system.updatePublicKey;
    values.updateDownloadFolder = system.updateDownloadFolder;
    return values;
}
