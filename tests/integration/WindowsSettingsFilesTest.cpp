// Where Windows's settings files are: the folders the system names, whatever the environment
// says.

#include "platform/SettingsFiles.h"

#include <gtest/gtest.h>

namespace {

QString underVariable(const char* variable) {
    return qEnvironmentVariable(variable) + QStringLiteral("\\Astrelin\\tampileur.ini");
}

TEST(WindowsSettingsFilesTest, UsersRoamingDataOverTheMachinesProgramData) {
    // Wine and Windows set these from the same folders when a program starts.
    EXPECT_EQ(userSettingsFile().toLower(), underVariable("APPDATA").toLower());
    EXPECT_EQ(systemSettingsFile().toLower(), underVariable("ProgramData").toLower());
}

TEST(WindowsSettingsFilesTest, TheEnvironmentDoesNotMoveThem) {
    const QString user = userSettingsFile();
    const QString system = systemSettingsFile();
    qputenv("APPDATA", "C:\\elsewhere");
    qputenv("ProgramData", "C:\\elsewhere");
    qputenv("XDG_CONFIG_DIRS", "C:\\elsewhere");
    EXPECT_EQ(userSettingsFile(), user);
    EXPECT_EQ(systemSettingsFile(), system);
}

} // namespace
