#include "platform/linux/RoutingTable.h"

#include <QList>
#include <algorithm>
#include <linux/route.h>

namespace {

// A route the kernel would use: marked up, and not one that only answers "unreachable" (the
// kernel keeps such an IPv6 default route on "lo" on every machine).
bool isLiveRoute(const QByteArray& hexFlags) {
    bool ok = false;
    const uint flags = hexFlags.toUInt(&ok, 16);
    return ok && (flags & RTF_UP) != 0 && (flags & RTF_REJECT) == 0;
}

// An IPv6 address in the table: 32 hexadecimal digits, too wide for an integer.
bool isZeroIpv6Address(const QByteArray& text) {
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; });
}

bool isZeroHex(const QByteArray& text) {
    bool ok = false;
    return text.toUInt(&ok, 16) == 0 && ok;
}

QList<QList<QByteArray>> fieldsOfLines(const QByteArray& table) {
    QList<QList<QByteArray>> lines;
    for (const QByteArray& line : table.split('\n')) {
        const QByteArray simplified = line.simplified();
        if (!simplified.isEmpty())
            lines.append(simplified.split(' '));
    }
    return lines;
}

} // namespace

// /proc/net/route: a header line, then "Iface Destination Gateway Flags RefCnt Use Metric Mask
// MTU Window IRTT", addresses and flags in hexadecimal.
QSet<QByteArray> ipv4DefaultRouteInterfaces(const QByteArray& procNetRoute) {
    QSet<QByteArray> interfaces;
    for (const QList<QByteArray>& fields : fieldsOfLines(procNetRoute)) {
        if (fields.size() < 8)
            continue;
        const QByteArray& destination = fields[1];
        const QByteArray& mask = fields[7];
        if (isZeroHex(destination) && isZeroHex(mask) && isLiveRoute(fields[3]))
            interfaces.insert(fields[0]);
    }
    return interfaces;
}

// /proc/net/ipv6_route, no header: "destination prefix-length source source-prefix-length
// next-hop metric refcount use flags interface", all in hexadecimal but the interface name.
QSet<QByteArray> ipv6DefaultRouteInterfaces(const QByteArray& procNetIpv6Route) {
    QSet<QByteArray> interfaces;
    for (const QList<QByteArray>& fields : fieldsOfLines(procNetIpv6Route)) {
        if (fields.size() < 10)
            continue;
        const QByteArray& destination = fields[0];
        const QByteArray& prefixLength = fields[1];
        if (isZeroIpv6Address(destination) && isZeroHex(prefixLength) && isLiveRoute(fields[8]))
            interfaces.insert(fields[9]);
    }
    return interfaces;
}

bool hasDefaultRouteThroughConnectedInterface(const NetworkSnapshot& snapshot) {
    return ipv4DefaultRouteInterfaces(snapshot.ipv4Routes).intersects(snapshot.ipv4Interfaces) ||
           ipv6DefaultRouteInterfaces(snapshot.ipv6Routes).intersects(snapshot.ipv6Interfaces);
}
