#include "platform/win32/HiddenWindow.h"

HiddenWindow::HiddenWindow(const wchar_t* className, const wchar_t* messageName, Handler handler)
    : message_(::RegisterWindowMessageW(messageName))
    , handler_(std::move(handler)) {
    if (message_ == 0)
        return;
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &HiddenWindow::windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    // A second window of the same class finds it registered already.
    if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return;
    // A pop-up window never shown: top-level, with no frame, no taskbar button.
    window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, className, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, instance, nullptr);
    if (window_ != nullptr)
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HiddenWindow::~HiddenWindow() {
    if (window_ != nullptr) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

LRESULT CALLBACK HiddenWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    auto* self = reinterpret_cast<HiddenWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == self->message_)
        return self->handler_(wParam, lParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}
