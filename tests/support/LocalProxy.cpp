/*
 * Runs tinyproxy as a child process for the lifetime of one object and learns from its log which
 * tunnels clients asked for. The constructor picks a port, writes the configuration into the
 * temporary folder, starts the program and returns once the port takes connections. url() and
 * tunnels() depend on what was set up there: the port number and the log path inside the folder.
 */
#include "tests/support/LocalProxy.h"

#include <QFile>
#include <QtCore/qtestsupport_core.h>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Generous: a loaded machine.
constexpr int kStartTimeoutMs = 60000;

sockaddr_in loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A loopback port nothing listens on right now.
quint16 freePort() {
    // Binding to port 0 lets the kernel choose an unused port, which getsockname then writes back
    // into `address`. The socket is closed before returning so that tinyproxy can bind the port
    // itself.
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof(address);
    const bool bound =
        socketFd >= 0 &&
        ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (socketFd >= 0)
        ::close(socketFd);
    if (!bound)
        throw std::runtime_error("tinyproxy: no free port");
    return ntohs(address.sin_port);
}

// Makes a real TCP connection and closes it without sending a request, so probing adds no CONNECT
// request to the log that tunnels() reads.
bool accepts(quint16 port) {
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool connected =
        socketFd >= 0 &&
        ::connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (socketFd >= 0)
        ::close(socketFd);
    return connected;
}

} // namespace

LocalProxy::LocalProxy() {
    if (!folder_.isValid())
        throw std::runtime_error("tinyproxy: no temporary folder");
    port_ = freePort();
    const QString configuration = folder_.filePath(QStringLiteral("tinyproxy.conf"));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("tinyproxy: cannot write its configuration");
    // Without ConnectPort lines, tunnels to any port are allowed.
    file.write("Port " + QByteArray::number(port_) +
               "\n"
               "Listen 127.0.0.1\n"
               "Allow 127.0.0.1\n"
               "Timeout 60\n"
               "MaxClients 20\n"
               "LogLevel Connect\n"
               "LogFile \"" +
               QFile::encodeName(folder_.filePath(QStringLiteral("tinyproxy.log"))) + "\"\n");
    // Closing flushes the file's buffer, so tinyproxy finds the whole configuration when it
    // starts.
    file.close();
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs in the child before exec. The kernel then kills tinyproxy when the thread that started
    // it ends, so a test that crashes before the destructor leaves no proxy running.
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // With -d tinyproxy stays in the foreground. If it detached, process_ would see its child
    // exit, and neither the checks below nor kill() would reach the proxy.
    process_.start(QStringLiteral("tinyproxy"),
                   {QStringLiteral("-d"), QStringLiteral("-c"), configuration});
    // The wait also ends when the process exits, so a failed start does not use up the whole
    // timeout; the last check of the state tells that case from a port that accepts.
    if (!process_.waitForStarted(kStartTimeoutMs) ||
        !QTest::qWaitFor([this] { return process_.state() != QProcess::Running || accepts(port_); },
                         kStartTimeoutMs) ||
        process_.state() != QProcess::Running)
        throw std::runtime_error("tinyproxy: did not start listening");
}

LocalProxy::~LocalProxy() {
    process_.kill();
    process_.waitForFinished(30000);
}

QByteArray LocalProxy::url() const {
    return "http://127.0.0.1:" + QByteArray::number(port_);
}

QList<QByteArray> LocalProxy::tunnels() const {
    QFile log(folder_.filePath(QStringLiteral("tinyproxy.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // "... Request (file descriptor 6): CONNECT localhost:443 HTTP/1.1"
    QList<QByteArray> targets;
    for (const QByteArray& line : log.readAll().split('\n')) {
        // The marker is 11 characters long, so the text from connect + 11 is "localhost:443
        // HTTP/1.1" for the line above, and its first word is the target.
        const qsizetype connect = line.indexOf("): CONNECT ");
        if (connect >= 0)
            targets.append(line.mid(connect + 11).split(' ').value(0));
    }
    return targets;
}
