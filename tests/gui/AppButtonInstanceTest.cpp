#include "app/uAppButton.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

void expectRefused(QWidget& main) {
    try {
        TAppButton second(&main);
        ADD_FAILURE() << "a second button was made";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(std::string(error.what()), "TAppButton: Can't create a second Instance.");
    }
}

// One process, one button: this test has a process of its own.
TEST(TAppButtonInstance, OnlyOnePerProcessEvenAfterTheFirstIsGone) {
    auto main = std::make_unique<QWidget>();
    main->show();
    const QPointer<TAppButton> first = new TAppButton(main.get());
    const QPointer<QWidget> window = first->Handle();
    ASSERT_FALSE(window.isNull());
    expectRefused(*main);
    EXPECT_EQ(main->findChildren<TAppButton*>().size(), 1);

    // The main window takes its button and the button's window with it.
    main.reset();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(window.isNull());

    QWidget another;
    expectRefused(another);
}

} // namespace
