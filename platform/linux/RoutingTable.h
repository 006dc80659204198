#pragma once

#include <QByteArray>
#include <QSet>

// What the connection test looks at, gathered from the kernel by the caller.
struct NetworkSnapshot {
    // Interfaces that are up and running, are not loopback, and hold at least one address of
    // the family.
    QSet<QByteArray> ipv4Interfaces;
    QSet<QByteArray> ipv6Interfaces;
    // The text of /proc/net/route and of /proc/net/ipv6_route (empty when unreadable).
    QByteArray ipv4Routes;
    QByteArray ipv6Routes;
};

// Interfaces through which the routing table text has a default route that is up and not a
// reject route. Lines that do not read as routes are passed over.
QSet<QByteArray> ipv4DefaultRouteInterfaces(const QByteArray& procNetRoute);
QSet<QByteArray> ipv6DefaultRouteInterfaces(const QByteArray& procNetIpv6Route);

// True when a default route of either family leaves through an interface of the snapshot that
// holds an address of the same family.
bool hasDefaultRouteThroughConnectedInterface(const NetworkSnapshot& snapshot);
