#include "tests/faults/PrivateMounts.h"
#include "validation/GuardedApplication.h"

#include <gtest/gtest.h>

// The fault tests run in a mount namespace of their own, entered before any thread starts, and
// under the program's own application object (its default exception handler shows the errors
// the faults cause), on the offscreen platform unless told otherwise.
int main(int argc, char** argv) {
    PrivateMounts::enterPrivateMountNamespace();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication application(argv[0], QStringLiteral("Tampileur"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
