// The running program's version information: on Windows, read back from this test program's
// own VERSIONINFO resource, made as the programs' are.

#include "platform/ProgramVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramVersionTest, FileVersionIsTheBuildsVersion) {
    EXPECT_EQ(programVersionField(QStringLiteral("FileVersion")),
              QStringLiteral(TAMPILEUR_TEST_VERSION));
    EXPECT_EQ(programVersionField(QStringLiteral("ProductVersion")),
              QStringLiteral(TAMPILEUR_TEST_VERSION));
}

TEST(ProgramVersionTest, AFieldTheProgramHasNotIsEmpty) {
    EXPECT_EQ(programVersionField(QStringLiteral("NoSuchField")), QString());
    EXPECT_EQ(programVersionField(QString()), QString());
}

} // namespace
