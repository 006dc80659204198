#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

// Debian's tinyproxy, started for one test with a configuration of its own on a free loopback
// port, logging every request it takes. Throws std::runtime_error when it cannot be started.
class LocalProxy {
public:
    LocalProxy();
    ~LocalProxy();
    LocalProxy(const LocalProxy&) = delete;
    LocalProxy& operator=(const LocalProxy&) = delete;

    // "http://127.0.0.1:<port>", as https_proxy names it.
    QByteArray url() const;
    // The targets of the tunnels asked for so far ("localhost:443"), in order.
    QList<QByteArray> tunnels() const;

private:
    QTemporaryDir folder_;
    QProcess process_;
    quint16 port_ = 0;
};
