#pragma once

#include <functional>
#include <windows.h>

// A hidden top-level window of the calling thread that hands one registered window message to a
// handler: what a process of the desktop sends or posts to it, or broadcasts to every top-level
// window (HWND_BROADCAST reaches hidden windows, never message-only ones). The thread's event
// loop (Qt's) dispatches the message to it. Another process finds it by its window class.
class HiddenWindow {
public:
    // The handler's answer is the message's result for a sender that waits for one.
    using Handler = std::function<LRESULT(WPARAM, LPARAM)>;

    // `className` names the window's class; `messageName` the registered message handled.
    // isValid() tells whether the system made the window.
    HiddenWindow(const wchar_t* className, const wchar_t* messageName, Handler handler);
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    bool isValid() const { return window_ != nullptr; }

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);

    UINT message_;
    Handler handler_;
    HWND window_ = nullptr;
};
