#include "validation/GuardedApplication.h"

#include <gtest/gtest.h>

// Window tests that need the application's default exception handler run under the program's
// own application object, on the offscreen platform unless told otherwise.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication application(argv[0], QStringLiteral("Tampileur"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
