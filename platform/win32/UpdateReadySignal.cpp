#include "platform/UpdateReadySignal.h"

#include "platform/win32/HiddenWindow.h"

namespace {

constexpr wchar_t kMessageName[] = L"WM_TAMPILEUR_UPDATE_READY";

// Takes the broadcast on a hidden top-level window of its own for as long as it lives.
class UpdateReadyListener : public QObject {
public:
    explicit UpdateReadyListener(std::function<void()> received)
        : window_(L"TampileurUpdateReadyListener",
                  registeredMessageHandler(kMessageName, [received = std::move(received)] {
                      received();
                      return LRESULT{0};
                  })) {}

private:
    HiddenWindow window_;
};

} // namespace

void broadcastUpdateReady() {
    const UINT message = ::RegisterWindowMessageW(kMessageName);
    // Posted: once the call returns, the message waits in every window's queue.
    if (message != 0)
        ::PostMessageW(HWND_BROADCAST, message, 0, 0);
}

std::unique_ptr<QObject> listenForUpdateReady(std::function<void()> received) {
    return std::make_unique<UpdateReadyListener>(std::move(received));
}
