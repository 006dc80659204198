#include "platform/linux/RoutingTable.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU"
    "\tWindow\tIRTT                                                       "
    "\n";

// A default route through eth0 and the route of its local network, as the kernel writes them.
const QByteArray kIpv4WithDefault =
    kIpv4Header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0  \n"
                  "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0  \n";

const QByteArray kIpv4LocalOnly =
    kIpv4Header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0  \n";

// The unreachable default route the kernel keeps on "lo" (flags: reject, no next hop, not up).
const QByteArray kIpv6LoopbackDefault =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";

const QByteArray kIpv6LoopbackHost =
    "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000000 00000002 00000000 80200001       lo\n";

const QByteArray kIpv6EthernetDefault =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";

const QByteArray kIpv6EthernetPrefix =
    "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n";

using Interfaces = QSet<QByteArray>;

TEST(RoutingTable, FindsTheIpv4DefaultRouteAndItsInterface) {
    EXPECT_EQ(ipv4DefaultRouteInterfaces(kIpv4WithDefault), Interfaces{"eth0"});
    EXPECT_TRUE(ipv4DefaultRouteInterfaces(kIpv4LocalOnly).isEmpty());
}

TEST(RoutingTable, FindsTheIpv6DefaultRouteButNotTheRejectRouteOnLoopback) {
    EXPECT_EQ(ipv6DefaultRouteInterfaces(kIpv6EthernetPrefix + kIpv6EthernetDefault +
                                         kIpv6LoopbackHost + kIpv6LoopbackDefault),
              Interfaces{"eth0"});
    EXPECT_TRUE(
        ipv6DefaultRouteInterfaces(kIpv6EthernetPrefix + kIpv6LoopbackHost + kIpv6LoopbackDefault)
            .isEmpty());
}

TEST(RoutingTable, PassesOverRoutesThatAreDownOrRejectAndLinesThatAreNotRoutes) {
    const QByteArray ipv4 = kIpv4Header +
                            "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n" // down
                            "ppp0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n" // reject
                            "eth1\t00000000\t010200C0\tzz\t0\t0\t0\t00000000\n"
                            "eth2\t00000000\n"
                            "\n";
    EXPECT_TRUE(ipv4DefaultRouteInterfaces(ipv4).isEmpty());

    const QByteArray ipv6 = "0000 00 0000 00 0000 00000400 00000002 00000000 00000003 eth0\n"
                            "garbage\n";
    EXPECT_TRUE(ipv6DefaultRouteInterfaces(ipv6).isEmpty());
    EXPECT_TRUE(ipv4DefaultRouteInterfaces({}).isEmpty());
}

struct ConnectionCase {
    const char* name;
    NetworkSnapshot snapshot;
    bool connected;
};

void PrintTo(const ConnectionCase& connectionCase, std::ostream* out) {
    *out << connectionCase.name;
}

class ConnectionDecision : public testing::TestWithParam<ConnectionCase> {};

TEST_P(ConnectionDecision, NeedsADefaultRouteThroughAnInterfaceThatIsUpWithAnAddress) {
    EXPECT_EQ(hasDefaultRouteThroughConnectedInterface(GetParam().snapshot), GetParam().connected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionDecision,
    testing::Values(
        ConnectionCase{
            "Ipv4DefaultOnConnectedInterface", {{"eth0"}, {}, kIpv4WithDefault, {}}, true},
        ConnectionCase{"Ipv6DefaultOnConnectedInterface",
                       {{}, {"eth0"}, kIpv4LocalOnly, kIpv6EthernetDefault},
                       true},
        ConnectionCase{
            "NoDefaultRoute", {{"eth0"}, {"eth0"}, kIpv4LocalOnly, kIpv6EthernetPrefix}, false},
        // A namespace with only loopback: lo is never in the snapshot, and its IPv6 default
        // is a reject route anyway.
        ConnectionCase{"OnlyLoopback", {{}, {}, kIpv4Header, kIpv6LoopbackDefault}, false},
        ConnectionCase{"LoopbackRejectDefaultEvenIfListed",
                       {{}, {"lo"}, kIpv4Header, kIpv6LoopbackDefault},
                       false},
        // The route's interface is down (or has lost its link), so it is not in the snapshot.
        ConnectionCase{"DefaultRouteThroughInterfaceThatIsDown",
                       {{"wlan0"}, {"wlan0"}, kIpv4WithDefault, kIpv6EthernetDefault},
                       false},
        // An IPv4 default route needs an IPv4 address on its interface.
        ConnectionCase{"Ipv4DefaultOnInterfaceWithOnlyIpv6Address",
                       {{}, {"eth0"}, kIpv4WithDefault, kIpv6EthernetPrefix},
                       false},
        ConnectionCase{"NothingReadable", {}, false}),
    [](const testing::TestParamInfo<ConnectionCase>& info) { return info.param.name; });

} // namespace
