#pragma once

#include <functional>
#include <optional>
#include <windows.h>

// A hidden top-level window of the calling thread whose messages go to a handler: what a process
// of the desktop sends or posts to it, what is broadcast to every top-level window
// (HWND_BROADCAST reaches hidden windows, never message-only ones), raw input. The thread's event
// loop (Qt's) dispatches them. Another process finds the window by its class.
class HiddenWindow {
public:
    // The handler's answer for a message it handles; nothing for the system's own handling.
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM, LPARAM)>;

    // `className` names the window's class. isValid() tells whether the system made the window.
    HiddenWindow(const wchar_t* className, Handler handler);
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    bool isValid() const { return window_ != nullptr; }
    HWND handle() const { return window_; }

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);

    Handler handler_;
    HWND window_ = nullptr;
};

// A handler that calls `handle` for the registered window message `name` only, and answers
// what it returns.
HiddenWindow::Handler registeredMessageHandler(const wchar_t* name,
                                               std::function<LRESULT()> handle);
