/*
 * Shows the warning for a second start and compares its French title, text and only button with
 * what MessageBoxes recorded before clicking it away.
 */
#include "app/StartupMessages.h"

#include "tests/gui/WindowTesting.h"

#include <gtest/gtest.h>

namespace {

TEST(StartupMessages, ASecondCopyIsToldTheValidatorRunsAlready) {
    MessageBoxes boxes;
    StartupMessages::showAlreadyRunning();
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen().first().title, "Avertissement");
    EXPECT_EQ(boxes.seen().first().text, "Le Tampileur est déjà lancé.");
    EXPECT_EQ(boxes.seen().first().buttons, QStringList{"Annuler"});
}

} // namespace
