#pragma once

#include <QSettings>
#include <QString>
#include <stdexcept>

// A required installation value is absent or empty. The message is French, names the key
// and the settings file, and never carries a value.
class MissingSettingError : public std::runtime_error {
public:
    MissingSettingError(const QString& key, const QString& settingsFile);
    const QString& key() const { return key_; }

private:
    QString key_;
};

// The installation's settings: one INI file read through QSettings, the user's file in
// $XDG_CONFIG_HOME first, then the system file in $XDG_CONFIG_DIRS. Values are read when
// asked for; required values throw MissingSettingError rather than fall back to a default.
// Secret values (passwords) are handed to their single user and never logged or shown.
class InstallationSettings {
public:
    InstallationSettings();

    QString serviceRootUrl() const;
    QString storePassword() const;
    QString publisherName() const;
    // Empty when no extra certificate authority is configured.
    QString serviceCaFile() const;
    // Folder that stands for the machine's shared documents: the setting when present,
    // else the XDG data home.
    QString sharedDocumentsFolder() const;

private:
    QString required(const char* key) const;
    QString optional(const char* key) const;

    QSettings settings_;
};
