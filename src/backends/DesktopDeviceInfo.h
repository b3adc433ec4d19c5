#pragma once

#include "platform_if/DeviceInfo.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// The device facts of a Linux desktop: the OS from os-release and uname, the model from the firmware's DMI
// record (or the device tree), the addresses of the interfaces that are up (getifaddrs), and the reach from the
// interface of the default route (wireless or wired: a local network; a mobile broadband modem: carrier data).
// The files under /etc, /proc and /sys are read below `root`, so a test can lay out a system of its own; uname
// and the interface addresses are always the real ones.
class DesktopDeviceInfo : public IDeviceInfo {
public:
    explicit DesktopDeviceInfo(std::filesystem::path root = "/") : root_(std::move(root)) {}

    std::string OsDescription() const override;
    std::string DeviceModel() const override;
    std::vector<DeviceAddress> Addresses() const override;
    NetworkReach Reach() const override;

    // The interface of the default route: the IPv4 one with the lowest metric, else the IPv6 one; empty
    // when there is none. The texts are the kernel's /proc/net/route and /proc/net/ipv6_route.
    static std::string DefaultRouteInterface(std::string_view ipv4Routes, std::string_view ipv6Routes);

private:
    std::string ReadFile(const std::filesystem::path& relative) const;

    std::filesystem::path root_;
};

} // namespace lumbera
