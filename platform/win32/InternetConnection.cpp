#include "platform/InternetConnection.h"

#include <windows.h>
#include <wininet.h>

// The system's own answer, which counts a network card, a modem or a proxy configured for
// reaching the internet.
bool hasInternetConnection() noexcept {
    DWORD flags = 0;
    return ::InternetGetConnectedState(&flags, 0) != FALSE;
}
