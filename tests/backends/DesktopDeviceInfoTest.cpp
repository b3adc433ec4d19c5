/*
 * Tests how DesktopDeviceInfo derives the network reach, the OS description and the device model
 * from Linux system files. DefaultRouteInterface is given route tables as strings, while the other
 * tests build a small file tree in a temporary directory and pass it as the file system root.
 * Reach ties the two together: it finds the default route's interface and then reads that
 * interface's uevent file. The last test uses the real machine and checks only the form of the
 * answers.
 */
#include "backends/DesktopDeviceInfo.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <iostream>

namespace lumbera {
namespace {

const std::string kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one line in the layout of /proc/net/route. Addresses, flags and mask are hex, while the
// metric is decimal.
std::string Route(const std::string& iface, const std::string& destination, const std::string& flags,
                  const std::string& metric, const std::string& mask) {
    return iface + "\t" + destination + "\t0102A8C0\t" + flags + "\t0\t0\t" + metric + "\t" + mask + "\t0\t0\t0\n";
}

// Builds one line of /proc/net/ipv6_route, which has no header. The destination is all zeros, so a
// prefix length of 00 makes it a default route.
std::string Route6(const std::string& iface, const std::string& prefix, const std::string& flags) {
    return std::string(32, '0') + " " + prefix + " " + std::string(32, '0') +
           " 00 fe800000000000000000000000000001 00000400 00000001 00000000 " + flags + "     " + iface + "\n";
}

TEST(DesktopDeviceInfo, DefaultRouteInterfaceFromTheKernelsTables) {
    struct Case {
        const char* name;
        std::string v4, v6, expected;
    };
    // A usable default route has a zero destination and mask and an "up" flag (bit 0x1) without
    // "reject" (0x200): 0003 qualifies, 0002 is down, 0201 rejects. Among those the lowest metric
    // wins, so 100 beats 600 although it is listed second. The IPv6 table counts only when IPv4
    // offers no route.
    const std::vector<Case> cases = {
        {"no tables", "", "", ""},
        {"header only", kRouteHeader, "", ""},
        {"one default", kRouteHeader + Route("wlp2s0", "00000000", "0003", "600", "00000000"), "", "wlp2s0"},
        {"lowest metric wins",
         kRouteHeader + Route("wlp2s0", "00000000", "0003", "600", "00000000") +
             Route("enp3s0", "00000000", "0003", "100", "00000000"),
         "", "enp3s0"},
        {"a subnet route is no default", kRouteHeader + Route("enp3s0", "0001A8C0", "0001", "0", "00FFFFFF"), "", ""},
        {"a route that is down or rejects is no way out",
         kRouteHeader + Route("eth0", "00000000", "0002", "0", "00000000") +
             Route("eth1", "00000000", "0201", "0", "00000000"),
         "", ""},
        {"IPv6 only", kRouteHeader, Route6("lo", "00", "00200200") + Route6("wwan0", "00", "00000003"), "wwan0"},
        {"IPv4 before IPv6", kRouteHeader + Route("eth0", "00000000", "0003", "0", "00000000"),
         Route6("wwan0", "00", "00000003"), "eth0"},
        {"garbage lines", "x\n\t\t\n00000000 zz\n" + Route("eth0", "0000000G", "0003", "0", "00000000"), "junk", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesktopDeviceInfo::DefaultRouteInterface(c.v4, c.v6), c.expected);
    }
}

TEST(DesktopDeviceInfo, ReachFollowsTheDefaultRoutesInterface) {
    struct Case {
        const char* name;
        std::string route;
        std::string uevent; // of the interface named "net0"
        NetworkReach expected;
    };
    const std::string viaNet0 = kRouteHeader + Route("net0", "00000000", "0003", "0", "00000000");
    // Only DEVTYPE=wwan means carrier data. An interface without a DEVTYPE line, as in the wired
    // case, counts as local network.
    const std::vector<Case> cases = {
        {"wireless", viaNet0, "DEVTYPE=wlan\nINTERFACE=net0\n", NetworkReach::LocalNetwork},
        {"wired", viaNet0, "INTERFACE=net0\nIFINDEX=2\n", NetworkReach::LocalNetwork},
        {"mobile broadband", viaNet0, "DEVTYPE=wwan\nINTERFACE=net0\n", NetworkReach::CarrierData},
        {"no default route", kRouteHeader, "DEVTYPE=wlan\n", NetworkReach::None},
        {"no route table", "", "", NetworkReach::None},
        {"a name that leaves the folder", kRouteHeader + Route("..", "00000000", "0003", "0", "00000000"),
         "DEVTYPE=wwan\n", NetworkReach::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir root;
        // An empty route leaves the file out altogether, so that case covers a missing table
        // rather than an empty one.
        if (!c.route.empty()) root.Write("proc/net/route", c.route);
        root.Write("sys/class/net/net0/uevent", c.uevent);
        // Bait for the ".." case: sys/class/net/../uevent resolves to this file, so code that used
        // the name unchecked would answer CarrierData instead of None.
        root.Write("sys/class/uevent", "DEVTYPE=wwan\n");
        EXPECT_EQ(DesktopDeviceInfo(root.Path()).Reach(), c.expected);
    }
}

TEST(DesktopDeviceInfo, OsAndModelFromTheSystemsFiles) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    // The kernel part of the description comes from uname, not from the test root, so the expected
    // text has to be built on the machine running the test.
    const std::string kernel = std::string(names.sysname) + " " + names.release + " " + names.machine;
    test::TempDir root;
    // With no files under the root, the description is the kernel text alone and the model falls
    // back to the machine name.
    EXPECT_EQ(DesktopDeviceInfo(root.Path()).OsDescription(), kernel);
    EXPECT_EQ(DesktopDeviceInfo(root.Path()).DeviceModel(), names.machine);
    root.Write("usr/lib/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    // The length of 31 keeps the NUL that ends device-tree strings (30 characters plus 1); the
    // model must come back without it.
    root.Write("proc/device-tree/model", std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31));
    EXPECT_EQ(DesktopDeviceInfo(root.Path()).OsDescription(), "Debian GNU/Linux 12 (bookworm); " + kernel);
    EXPECT_EQ(DesktopDeviceInfo(root.Path()).DeviceModel(), "Raspberry Pi 4 Model B Rev 1.4");
    // The earlier files stay in place, so the checks below show precedence: etc/os-release wins
    // over usr/lib/os-release, and the DMI names win over the device tree. Single quotes must be
    // stripped like double ones.
    root.Write("etc/os-release", "PRETTY_NAME='Lumbera Linux'\n");
    root.Write("sys/class/dmi/id/sys_vendor", "LENOVO\n");
    root.Write("sys/class/dmi/id/product_name", "20XW\n");
    EXPECT_EQ(DesktopDeviceInfo(root.Path()).OsDescription(), "Lumbera Linux; " + kernel);
    EXPECT_EQ(DesktopDeviceInfo(root.Path()).DeviceModel(), "LENOVO 20XW");
}

// The machine the tests run on: whatever it has, the answers are well formed.
TEST(DesktopDeviceInfo, SmokeOnThisMachine) {
    const DesktopDeviceInfo device;
    EXPECT_NE(device.OsDescription().find("Linux"), std::string::npos) << device.OsDescription();
    EXPECT_FALSE(device.DeviceModel().empty());
    for (const DeviceAddress& a : device.Addresses()) {
        // Addresses are raw bytes, 4 for IPv4 and 16 for IPv6, not text.
        EXPECT_EQ(a.bytes.size(), a.family == DeviceAddress::Family::IPv4 ? 4u : 16u);
        if (a.family == DeviceAddress::Family::IPv4) {
            EXPECT_NE(a.bytes[0], 127) << "loopback is left out";
        }
    }
    const NetworkReach reach = device.Reach();
    EXPECT_TRUE(reach == NetworkReach::None || reach == NetworkReach::LocalNetwork ||
                reach == NetworkReach::CarrierData);
    std::cout << "OS: " << device.OsDescription() << "\nmodel: " << device.DeviceModel()
              << "\naddresses: " << device.Addresses().size() << "\nreach: " << int(reach) << "\n";
}

} // namespace
} // namespace lumbera
