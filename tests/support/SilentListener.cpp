/*
 * Opens a loopback TCP socket that listens but is never accepted from, so a client connects and
 * then waits without an answer.
 */
#include "tests/support/SilentListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* step) {
    throw std::runtime_error(std::string("silent listener: ") + step + ": " + std::strerror(errno));
}

} // namespace

SilentListener::SilentListener(quint16 port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_, 16) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when the constructor throws, so the socket is closed here.
        // close() may change errno, which fail() puts in its message.
        const int error = errno;
        ::close(socket_);
        errno = error;
        fail("listen");
    }
    // getsockname() has filled in the port actually bound, which matters when 0 was asked for.
    port_ = ntohs(address.sin_port);
}

SilentListener::~SilentListener() {
    ::close(socket_);
}
