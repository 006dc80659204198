#include "platform/RunningCopy.h"

#include "platform/win32/HiddenWindow.h"

namespace {

constexpr wchar_t kClassName[] = L"TampileurRunningCopy";
constexpr wchar_t kMessageName[] = L"TAMPILEUR_BRING_TO_FRONT";
// What the running copy answers once its window is in front; a window of another program of
// that class answers something else, or nothing.
constexpr LRESULT kBroughtToFront = 0x5446; // "TF"
// A running copy answers at once unless its main thread is held up; the warning of the second
// start is not kept waiting longer than this.
constexpr UINT kAnswerTimeoutMs = 3000;

// The running copy's hidden window, found by its class on the desktop, which is the session's
// own: another user's programs have desktops of their own.
class RunningCopyWindow : public QObject {
public:
    explicit RunningCopyWindow(std::function<void()> bringToFront)
        : window_(kClassName,
                  registeredMessageHandler(kMessageName, [bringToFront = std::move(bringToFront)] {
                      bringToFront();
                      return kBroughtToFront;
                  })) {}

private:
    HiddenWindow window_;
};

} // namespace

std::unique_ptr<QObject> answerAsRunningCopy(std::function<void()> bringToFront) {
    return std::make_unique<RunningCopyWindow>(std::move(bringToFront));
}

bool askRunningCopyToComeToFront() {
    const HWND window = ::FindWindowW(kClassName, nullptr);
    const UINT message = ::RegisterWindowMessageW(kMessageName);
    if (window == nullptr || message == 0)
        return false;
    // Windows lets a program take the foreground only when the one in front allows it: this
    // start is in front, and lets the running copy come forward.
    DWORD processId = 0;
    if (::GetWindowThreadProcessId(window, &processId) != 0)
        ::AllowSetForegroundWindow(processId);
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                 kAnswerTimeoutMs, &answer) != 0 &&
           static_cast<LRESULT>(answer) == kBroughtToFront;
}
