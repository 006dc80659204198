#pragma once

// The application object that a test's Qt code needs (an event loop, native events, windows),
// made for one test and gone with it: App is QCoreApplication, or QApplication for windows.
template <class App> class ApplicationInTest {
public:
    ApplicationInTest()
        : application_(argc_, argv_) {}
    ApplicationInTest(const ApplicationInTest&) = delete;
    ApplicationInTest& operator=(const ApplicationInTest&) = delete;

private:
    // Qt keeps the arguments for the application's life: they come before it.
    int argc_ = 1;
    char name_[8] = "test";
    char* argv_[2] = {name_, nullptr};
    App application_;
};
