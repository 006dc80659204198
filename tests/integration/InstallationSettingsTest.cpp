// The two settings files as the programs read them, where the system has them.

#include "common/InstallationSettings.h"

#include "platform/SettingsFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class InstallationSettingsTest : public testing::Test {
protected:
    // On Windows the files are the test prefix's own, shared by the cases: none is left behind.
    void TearDown() override {
        QFile::remove(userFile());
        QFile::remove(systemFile());
    }

    // Writes the settings file `path` with `text`.
    static void writeFile(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }

    static QString userFile() { return userSettingsFile(); }
    static QString systemFile() { return systemSettingsFile(); }

    TestEnvironment environment_;
};

constexpr char kComplete[] = "ServiceRootURL=https://service.example\n"
                             "StorePassword=k7m2p9x4q\n"
                             "PublisherName=Astrelin, SAS\n";

TEST_F(InstallationSettingsTest, UserFileWinsOverSystemFileKeyByKey) {
    writeFile(systemFile(), "PublisherName=System\nServiceCAFile=/etc/ca.pem\n");
    writeFile(userFile(), "PublisherName=User; #1\n");
    const InstallationSettings settings = InstallationSettings::load();
    EXPECT_EQ(settings.required("PublisherName"), "User; #1");
    EXPECT_EQ(settings.optional("ServiceCAFile"), "/etc/ca.pem");
}

TEST_F(InstallationSettingsTest, NoOrganisationWideFile) {
    writeFile(userFile(), kComplete);
    // Beside the Astrelin folder, where QSettings would look for the organisation's values.
    const QString organisationFile =
        QFileInfo(QFileInfo(userFile()).path()).path() + QStringLiteral("/Astrelin.ini");
    writeFile(organisationFile, "[General]\nServiceCAFile=/organisation.pem\n");
    EXPECT_EQ(InstallationSettings::load().optional("ServiceCAFile"), "");
    QFile::remove(organisationFile);
}

TEST_F(InstallationSettingsTest, ValidatorSettingsComeBackExactly) {
    writeFile(userFile(), QByteArray(kComplete) + "ServiceCAFile=/srv/ca bundle.pem\n");
    const ValidatorSettings settings = ValidatorSettings::from(InstallationSettings::load());
    EXPECT_EQ(settings.serviceRootUrl, "https://service.example");
    EXPECT_EQ(settings.storePassword, "k7m2p9x4q");
    EXPECT_EQ(settings.publisherName, "Astrelin, SAS");
    EXPECT_EQ(settings.serviceCaFile, "/srv/ca bundle.pem");
#ifdef _WIN32
    // Where Windows keeps the Public Documents folder unless it was moved.
    const QString publicDocuments =
        QDir::fromNativeSeparators(qEnvironmentVariable("PUBLIC")) + QStringLiteral("/Documents");
    EXPECT_EQ(settings.sharedDocumentsFolder.toLower(), publicDocuments.toLower())
        << "without SharedDocumentsFolder, the Public Documents";
#else
    EXPECT_EQ(settings.sharedDocumentsFolder, environment_.root() + QStringLiteral("/data"))
        << "without SharedDocumentsFolder, the XDG data home";
#endif
}

struct MissingCase {
    const char* name;
    QByteArray text;
    const char* key;
};

class MissingSettingTest : public InstallationSettingsTest,
                           public testing::WithParamInterface<MissingCase> {};

TEST_P(MissingSettingTest, IsRefusedNamingTheKeyAndBothFiles) {
    writeFile(userFile(), GetParam().text);
    try {
        ValidatorSettings::from(InstallationSettings::load());
        FAIL() << "accepted";
    } catch (const MissingSettingError& error) {
        EXPECT_EQ(error.key(), GetParam().key);
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.contains(GetParam().key)) << error.what();
        EXPECT_TRUE(message.contains(userFile())) << error.what();
        EXPECT_TRUE(message.contains(systemFile())) << error.what();
        EXPECT_FALSE(message.contains("k7m2p9x4q")) << "a value in the message";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MissingSettingTest,
    testing::Values(
        MissingCase{"Missing", "StorePassword=k7m2p9x4q\nPublisherName=A\n", "ServiceRootURL"},
        MissingCase{"Empty", "ServiceRootURL=https://s\nStorePassword=k7m2p9x4q\nPublisherName=\n",
                    "PublisherName"},
        MissingCase{"OnlyBlanks", "ServiceRootURL=https://s\nStorePassword=   \n",
                    "StorePassword"}),
    [](const testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

constexpr char kUpdater[] = "UpdateInfoURL=updates.example/softupdate/webupdate.htm\n"
                            "UpdateFallbackInfoURL=fallback.example/softupdate/webupdate.htm\n"
                            "UpdateUserName=update\n"
                            "UpdatePassword=update-secret\n";
constexpr char kSystemUpdate[] =
    "UpdatePublicKey=RWSinynLJkTLw/TcEjPx2chcQ2GMF+gtNKfSSL+EMrFwtid57GqrDWpH\n"
    "UpdateDownloadFolder=/var/lib/tampileur/updates\n";

TEST_F(InstallationSettingsTest, WhatTheInstallationTrustsComesFromTheSystemFile) {
    writeFile(systemFile(), kSystemUpdate);
    writeFile(userFile(), kUpdater);
    const UpdaterSettings settings = UpdaterSettings::from(InstallationSettings::load());
    EXPECT_EQ(settings.updatePublicKey, "RWSinynLJkTLw/TcEjPx2chcQ2GMF+gtNKfSSL+EMrFwtid57GqrDWpH");
    EXPECT_EQ(settings.updateDownloadFolder, "/var/lib/tampileur/updates");
    EXPECT_EQ(settings.updateInfoUrl, "updates.example/softupdate/webupdate.htm");
}

// The sample copied as a user's file: its empty value hides the system's, and the message names
// the file that set it empty rather than saying that no file gives it.
TEST_F(InstallationSettingsTest, AnEmptyValueNamesTheFileThatSetItEmpty) {
    writeFile(systemFile(), kComplete);
    writeFile(userFile(), "StorePassword=\n");
    try {
        ValidatorSettings::from(InstallationSettings::load());
        FAIL() << "accepted";
    } catch (const MissingSettingError& error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.contains(QStringLiteral("est vide dans le fichier de configuration ") +
                                     userFile()))
            << error.what();
        EXPECT_FALSE(message.contains(QStringLiteral("ne le donnent"))) << error.what();
    }
}

// With the package's download folder, updates are installed only when signed: no key stops
// the updater before it downloads anything.
TEST_F(InstallationSettingsTest, ADownloadFolderWithoutAKeyStopsTheUpdater) {
    for (const QByteArray& key : {QByteArray(), QByteArray("UpdatePublicKey=\n")}) {
        writeFile(systemFile(), key + "UpdateDownloadFolder=/var/lib/tampileur/updates\n");
        writeFile(userFile(), kUpdater);
        try {
            UpdaterSettings::from(InstallationSettings::load());
            ADD_FAILURE() << "accepted with " << key.constData();
        } catch (const SettingsError& error) {
            const QString message = QString::fromUtf8(error.what());
            EXPECT_TRUE(message.contains(QStringLiteral("UpdatePublicKey"))) << error.what();
            EXPECT_TRUE(message.contains(systemFile())) << error.what();
        }
    }
}

// A user may not change what root's installation trusts: the key in the user's file, even
// empty, stops the updater with a message naming the key and the user's file.
class SystemOnlySettingTest : public InstallationSettingsTest,
                              public testing::WithParamInterface<const char*> {};

TEST_P(SystemOnlySettingTest, IsRefusedInTheUserFile) {
    writeFile(systemFile(), kSystemUpdate);
    writeFile(userFile(), QByteArray(kUpdater) + GetParam());
    try {
        UpdaterSettings::from(InstallationSettings::load());
        FAIL() << "accepted";
    } catch (const SettingsError& error) {
        const QString message = QString::fromUtf8(error.what());
        const QString key = QString::fromLatin1(GetParam()).section(QLatin1Char('='), 0, 0);
        EXPECT_TRUE(message.contains(key)) << error.what();
        EXPECT_TRUE(message.contains(userFile())) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, SystemOnlySettingTest,
                         testing::Values("UpdatePublicKey=RWSinynLJkTLw/TcEjPx2chcQ2GMF\n",
                                         "UpdatePublicKey=\n", "UpdateDownloadFolder=/tmp\n"));

TEST_F(InstallationSettingsTest, BadlyWrittenFileIsRefusedNamingTheFile) {
    writeFile(systemFile(), "this line is not a setting\n");
    try {
        InstallationSettings::load();
        FAIL() << "accepted";
    } catch (const SettingsError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(systemFile())) << error.what();
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("ligne 1")) << error.what();
    }
}

} // namespace
