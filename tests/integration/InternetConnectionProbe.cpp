#include "validation/uUtils.h"

#include <cstdio>

// Prints what TUtils::IsInternetConnected() answers in the network this process runs in, so
// that a test can ask it from inside another network namespace.
int main() {
    std::puts(TUtils::IsInternetConnected() ? "connected" : "not connected");
    return 0;
}
