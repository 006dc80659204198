#pragma once

#include <QMap>
#include <QString>
#include <optional>
#include <stdexcept>

// The installation's settings cannot be used. The message is French and complete (it names
// the file or the key); it never carries a value.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& message);
};

// A required value is absent from both files, or set empty in one of them.
class MissingSettingError : public SettingsError {
public:
    // Neither file gives the key.
    static MissingSettingError absent(const QString& key, const QString& userFile,
                                      const QString& systemFile);
    // `file` sets the key empty; `hiddenFile`, when not empty, is the file whose value it hides.
    static MissingSettingError setEmpty(const QString& key, const QString& file,
                                        const QString& hiddenFile);
    const QString& key() const { return key_; }

private:
    MissingSettingError(const QString& key, const QString& message);

    QString key_;
};

// The installation's settings, read once from exactly two files (format: SettingsText.h): the
// user's, then the system's (where each is: platform/SettingsFiles.h). A key of the user's file
// wins over the same key of the system's file, except for the keys only the system's file may
// give (systemOnly()). Nothing else is read: no other file, no command line, no environment
// variable besides the XDG folders on Linux.
class InstallationSettings {
public:
    // Reads both files now. Throws SettingsError naming the file when one exists but cannot
    // be read or is not written in the settings format.
    static InstallationSettings load();

    // Throws MissingSettingError when the key is absent from both files or empty in the one
    // that gives it (an empty value in the user's file hides the system's, as any value does).
    QString required(const QString& key) const;
    // Empty when absent.
    QString optional(const QString& key) const;
    // A key that decides what the installation trusts, which a user may not change: its value
    // in the system's file, empty when absent there. Throws SettingsError naming the key and the
    // user's file when the user's file gives it, even empty.
    QString systemOnly(const QString& key) const;
    // Folder that stands for the machine's shared documents: SharedDocumentsFolder when
    // present, else the system's public documents folder (publicDocumentsFolder()). Throws
    // SettingsError when neither names one.
    QString sharedDocumentsFolder() const;

    QString userFile() const { return userFile_; }
    QString systemFile() const { return systemFile_; }

private:
    InstallationSettings(QString userFile, QString systemFile, QMap<QString, QString> userValues,
                         QMap<QString, QString> systemValues);

    QString userFile_;
    QString systemFile_;
    QMap<QString, QString> userValues_;
    QMap<QString, QString> systemValues_;
};

// Everything the validator takes from the installation, read and checked once at start-up and
// passed down from there.
struct ValidatorSettings {
    QString serviceRootUrl;        // ServiceRootURL, required
    QString storePassword;         // StorePassword, required; never logged or shown
    QString publisherName;         // PublisherName, required
    QString sharedDocumentsFolder; // SharedDocumentsFolder, or the public documents
    QString serviceCaFile;         // ServiceCAFile, optional

    // Throws MissingSettingError for the first required key that is absent.
    static ValidatorSettings from(const InstallationSettings& settings);
};

// What root's installation decides about updates, from the system's file only (systemOnly()):
// the updater reads it with the rest of its settings.
struct SystemUpdateSettings {
    // UpdatePublicKey, optional: the minisign public key line update files must be signed
    // with; empty for none (updates are then trusted on TLS alone).
    QString updatePublicKey;
    // UpdateDownloadFolder, optional: the folder that receives the update files; empty for the
    // programs' folder.
    QString updateDownloadFolder;

    // Throws SettingsError when the user's file gives one of these keys.
    static SystemUpdateSettings from(const InstallationSettings& settings);
};

// Everything the updater takes from the installation.
struct UpdaterSettings {
    QString updateInfoUrl;         // UpdateInfoURL, required
    QString updateFallbackInfoUrl; // UpdateFallbackInfoURL, required
    QString updateUserName;        // UpdateUserName, required
    QString updatePassword;        // UpdatePassword, required; never logged or shown
    QString updateCaFile;          // UpdateCAFile, optional
    QString sharedDocumentsFolder; // SharedDocumentsFolder, or the public documents
    QString updatePublicKey;       // UpdatePublicKey, system file only (SystemUpdateSettings)
    QString updateDownloadFolder;  // UpdateDownloadFolder, system file only

    static UpdaterSettings from(const InstallationSettings& settings);
};

// A program's settings (ValidatorSettings or UpdaterSettings) read from the installation's files,
// or nothing and the reason, in French, in `problem`.
template <class ProgramSettings>
std::optional<ProgramSettings> readProgramSettings(QString& problem) {
    try {
        return ProgramSettings::from(InstallationSettings::load());
    } catch (const SettingsError& error) {
        problem = QString::fromUtf8(error.what());
        return std::nullopt;
    }
}
