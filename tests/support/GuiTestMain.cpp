#include <QApplication>

#include <gtest/gtest.h>

// Window tests need one application object for the whole run; CTest puts them on the
// offscreen platform.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
