#pragma once

#include <QtGlobal>

// A server on loopback that accepts connections and never says a word: the system completes
// each connection in the listening queue, nothing ever reads from it or answers, not even a
// TLS handshake. Throws std::runtime_error when it cannot listen.
class SilentListener {
public:
    // Port 0 picks a free port.
    explicit SilentListener(quint16 port = 0);
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    quint16 port() const { return port_; }

private:
    int socket_ = -1;
    quint16 port_ = 0;
};
