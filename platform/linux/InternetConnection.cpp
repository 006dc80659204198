#include "platform/InternetConnection.h"

#include "platform/linux/RoutingTable.h"

#include <QFile>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <sys/socket.h>

// Linux has no single "connected" flag: the machine counts as connected when an interface
// that is up, running and not loopback holds an address, and a default route leaves through
// it. An interface that is up without a link (cable pulled) is not running and so not counted.

namespace {

struct InterfaceListDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

bool readConnectedInterfaces(NetworkSnapshot& snapshot) {
    ifaddrs* head = nullptr;
    if (getifaddrs(&head) != 0)
        return false;
    const std::unique_ptr<ifaddrs, InterfaceListDeleter> list(head);
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr || (flags & IFF_UP) == 0 ||
            (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0)
            continue;
        if (entry->ifa_addr->sa_family == AF_INET)
            snapshot.ipv4Interfaces.insert(QByteArray(entry->ifa_name));
        else if (entry->ifa_addr->sa_family == AF_INET6)
            snapshot.ipv6Interfaces.insert(QByteArray(entry->ifa_name));
    }
    return true;
}

// Empty when the table cannot be read, as when the kernel has IPv6 turned off.
QByteArray readRoutingTable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

bool hasInternetConnection() noexcept {
    try {
        NetworkSnapshot snapshot;
        if (!readConnectedInterfaces(snapshot))
            return false;
        snapshot.ipv4Routes = readRoutingTable(QStringLiteral("/proc/net/route"));
        snapshot.ipv6Routes = readRoutingTable(QStringLiteral("/proc/net/ipv6_route"));
        return hasDefaultRouteThroughConnectedInterface(snapshot);
    } catch (...) {
        // Only memory exhaustion can get here; it reads as no connection like any failure.
        return false;
    }
}
