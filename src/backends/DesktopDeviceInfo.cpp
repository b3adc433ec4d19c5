/*
 * Answers questions about the machine from small text files below root_ and from libc calls
 * (uname, getifaddrs). ReadFile turns a file it cannot open into an empty string, so the readers
 * treat missing and empty alike and fall through to their next source. Reach passes the kernel's
 * two routing tables to DefaultRouteInterface, then looks up the uevent file of the interface that
 * comes back. Nothing is cached: each call reads the system anew.
 */
#include "backends/DesktopDeviceInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>

namespace lumbera {
namespace {

constexpr unsigned kRouteUp = 0x0001;     // RTF_UP
constexpr unsigned kRouteReject = 0x0200; // RTF_REJECT: an unreachable route, not a way out

std::string Trim(std::string_view text) {
    // NUL counts as space because device-tree strings end in one, which would otherwise stay on
    // the end of the model name.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool ParseHex(std::string_view text, unsigned long& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole field has to be hexadecimal. The heading "Destination" starts with the valid
    // digits "De", so from_chars succeeds on it and only the end check refuses it.
    return ec == std::errc() && end == text.data() + text.size();
}

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), {}};
}

// A name the kernel could give an interface, so it can stand in a path under /sys/class/net.
bool PlainInterfaceName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The value of KEY in an os-release or uevent text (KEY=value, the value maybe in double quotes).
std::string ValueOf(const std::string& text, std::string_view key) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The length test comes first so that line[key.size()] is inside the line. Requiring '='
        // right after the key keeps a longer key that merely starts with this one from matching.
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') continue;
        std::string value = Trim(std::string_view(line).substr(key.size() + 1));
        // Single quotes are taken off as well. Both ends must carry the same quote, and the size
        // test keeps a lone quote character from counting as a pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

std::string DesktopDeviceInfo::ReadFile(const std::filesystem::path& relative) const {
    // Callers pass paths without a leading slash: joining an absolute path would replace root_ and
    // read the real system instead.
    std::ifstream in(root_ / relative, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string DesktopDeviceInfo::OsDescription() const {
    std::string release = ValueOf(ReadFile("etc/os-release"), "PRETTY_NAME");
    if (release.empty()) release = ValueOf(ReadFile("usr/lib/os-release"), "PRETTY_NAME");
    std::string kernel;
    utsname names{};
    if (uname(&names) == 0) kernel = std::string(names.sysname) + " " + names.release + " " + names.machine;
    if (release.empty()) return kernel;
    // With both parts known the result reads like "Some OS 1; Linux 6.1.0 x86_64"; with one
    // missing, the other stands alone without the separator.
    return kernel.empty() ? release : release + "; " + kernel;
}

std::string DesktopDeviceInfo::DeviceModel() const {
    const std::string vendor = Trim(ReadFile("sys/class/dmi/id/sys_vendor"));
    const std::string product = Trim(ReadFile("sys/class/dmi/id/product_name"));
    // The outer Trim removes the joining space when one of the two is empty: no vendor and product
    // "X1" gives "X1", not " X1".
    if (!vendor.empty() || !product.empty()) return Trim(vendor + " " + product);
    // Boards without DMI (ARM) name themselves in the device tree.
    if (std::string model = Trim(ReadFile("proc/device-tree/model")); !model.empty()) return model;
    utsname names{};
    return uname(&names) == 0 ? std::string(names.machine) : std::string();
}

std::vector<DeviceAddress> DesktopDeviceInfo::Addresses() const {
    std::vector<DeviceAddress> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return addresses;
    // Frees the whole list on every way out, also when push_back throws. The entries point into
    // it, so the address bytes are copied out before it goes.
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, freeifaddrs);
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may be listed without an address, so the null test has to precede the reads
        // of sa_family below.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            const auto* bytes = reinterpret_cast<const uint8_t*>(&in->sin_addr);
            addresses.push_back({DeviceAddress::Family::IPv4, {bytes, bytes + 4}});
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            const auto* bytes = reinterpret_cast<const uint8_t*>(&in6->sin6_addr);
            addresses.push_back({DeviceAddress::Family::IPv6, {bytes, bytes + 16}});
        }
    }
    return addresses;
}

std::string DesktopDeviceInfo::DefaultRouteInterface(std::string_view ipv4Routes, std::string_view ipv6Routes) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT (all numbers hexadecimal).
    std::string best;
    unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
    std::istringstream v4{std::string(ipv4Routes)};
    for (std::string line; std::getline(v4, line);) {
        const std::vector<std::string> f = Fields(line);
        unsigned long destination = 1, flags = 0, metric = 0, mask = 1;
        if (f.size() < 8 || !ParseHex(f[1], destination) || !ParseHex(f[3], flags) || !ParseHex(f[6], metric) ||
            !ParseHex(f[7], mask))
            continue; // the header line, or a line this reader does not know
        // A default route has both destination and mask zero. Flags 0003 pass; 0201 is up but
        // rejecting, so it is skipped.
        if (destination != 0 || mask != 0 || !(flags & kRouteUp) || (flags & kRouteReject)) continue;
        // The test for an empty best lets a route with the largest possible metric still be
        // chosen. On equal metrics the earlier line stays.
        if (best.empty() || metric < bestMetric) {
            best = f[0];
            bestMetric = metric;
        }
    }
    // IPv6 counts only when IPv4 has no default route, so metrics of the two tables are never
    // compared. bestMetric still holds its starting maximum past this point.
    if (!best.empty()) return best;
    // Destination prefix-length source prefix-length next-hop metric refcount use flags iface.
    std::istringstream v6{std::string(ipv6Routes)};
    for (std::string line; std::getline(v6, line);) {
        const std::vector<std::string> f = Fields(line);
        unsigned long prefix = 1, flags = 0, metric = 0;
        // The table writes addresses as 32 hex digits without colons, so 32 zeros are the address
        // "::"; together with prefix length 0 that is the default route.
        if (f.size() < 10 || f[0] != std::string(32, '0') || !ParseHex(f[1], prefix) || !ParseHex(f[5], metric) ||
            !ParseHex(f[8], flags))
            continue;
        if (prefix != 0 || !(flags & kRouteUp) || (flags & kRouteReject) || f[9] == "lo") continue;
        if (best.empty() || metric < bestMetric) {
            best = f[9];
            bestMetric = metric;
        }
    }
    return best;
}

NetworkReach DesktopDeviceInfo::Reach() const {
    const std::string name = DefaultRouteInterface(ReadFile("proc/net/route"), ReadFile("proc/net/ipv6_route"));
    // An empty name means there is no default route. The other refused names would lead the path
    // built below out of the interface's own directory.
    if (!PlainInterfaceName(name)) return NetworkReach::None;
    // A mobile broadband modem is the carrier's data network; wireless (DEVTYPE=wlan), wired, bridged and
    // tunnelled ways out all go through a network of the machine's own.
    const std::filesystem::path uevent = std::filesystem::path("sys/class/net") / name / "uevent";
    if (ValueOf(ReadFile(uevent), "DEVTYPE") == "wwan") return NetworkReach::CarrierData;
    // Also the answer when the uevent file is missing or has no DEVTYPE line.
    return NetworkReach::LocalNetwork;
}

} // namespace lumbera
