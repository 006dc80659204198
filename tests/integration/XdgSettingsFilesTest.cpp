// Where Linux's settings files are: the XDG folder variables.

#include "common/InstallationSettings.h"
#include "platform/SettingsFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Writes <folder>/Astrelin/tampileur.ini with `text`.
void writeSettingsIn(const QString& folder, const QByteArray& text) {
    // QFile::open creates no folders, so the path has to exist first; mkpath also succeeds when it
    // already does.
    QDir().mkpath(folder + QStringLiteral("/Astrelin"));
    QFile file(folder + QStringLiteral("/Astrelin/tampileur.ini"));
    // A failed ASSERT here returns from this helper only: the calling test carries on without its
    // file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

TEST(XdgSettingsFilesTest, SystemFileIsTheFirstConfigDirThatHoldsOne) {
    TestEnvironment environment;
    const QString first = environment.root() + QStringLiteral("/first");
    const QString second = environment.root() + QStringLiteral("/second");
    const QString third = environment.root() + QStringLiteral("/third");
    QDir().mkpath(first); // holds no settings file
    writeSettingsIn(second, "PublisherName=Second\n");
    // ServiceCAFile stands in the third file alone, so a lookup that merged the folders would give
    // "/third.pem" where the test expects an empty value.
    writeSettingsIn(third, "PublisherName=Third\nServiceCAFile=/third.pem\n");
    // The list is colon-separated, most preferred folder first, and must be set before load()
    // looks for the file.
    qputenv("XDG_CONFIG_DIRS", (first + ':' + second + ':' + third).toUtf8());
    const InstallationSettings settings = InstallationSettings::load();
    EXPECT_EQ(settings.required("PublisherName"), "Second");
    EXPECT_EQ(settings.optional("ServiceCAFile"), "") << "only one system file is read";
    EXPECT_EQ(settings.systemFile(), second + QStringLiteral("/Astrelin/tampileur.ini"));
}

TEST(XdgSettingsFilesTest, RelativeFoldersAreIgnored) {
    TestEnvironment environment;
    qputenv("XDG_CONFIG_HOME", "relative/config");
    qputenv("XDG_CONFIG_DIRS", "relative/system");
    // With a relative value the result is the XDG default, as if the variable were unset: .config
    // under the home folder here, /etc/xdg below.
    EXPECT_EQ(userSettingsFile(),
              QDir::homePath() + QStringLiteral("/.config/Astrelin/tampileur.ini"));
    EXPECT_EQ(systemSettingsFile(), QStringLiteral("/etc/xdg/Astrelin/tampileur.ini"));
}

} // namespace
