#include "tests/support/UmockdevPreload.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The main of the device tests: they run with umockdev's preload library.

int main(int argc, char** argv) {
    runWithUmockdevPreload(argv);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
