#include "platform/win32/HiddenWindow.h"

HiddenWindow::HiddenWindow(const wchar_t* className, Handler handler)
    : handler_(std::move(handler)) {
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
    if (self != nullptr) {
        if (const std::optional<LRESULT> answer = self->handler_(message, wParam, lParam))
            return *answer;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

HiddenWindow::Handler registeredMessageHandler(const wchar_t* name,
                                               std::function<LRESULT()> handle) {
    const UINT registered = ::RegisterWindowMessageW(name);
    return [registered, handle = std::move(handle)](UINT message, WPARAM,
                                                    LPARAM) -> std::optional<LRESULT> {
        if (registered == 0 || message != registered)
            return std::nullopt;
        return handle();
    };
}
