#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumbera {

// One address of the device: 4 bytes for IPv4, 16 for IPv6, in network order.
struct DeviceAddress {
    enum class Family { IPv4, IPv6 };
    Family family = Family::IPv4;
    std::vector<uint8_t> bytes;

    friend bool operator==(const DeviceAddress&, const DeviceAddress&) = default;
};

// How the device reaches the internet: not at all, through a local network (wireless or wired), or through the
// carrier's mobile data network.
enum class NetworkReach { None, LocalNetwork, CarrierData };

// What the system says about the device it runs on. Each call asks the system again (addresses and networks
// change while the game runs); none throws: what cannot be found is empty text, no addresses or None.
class IDeviceInfo {
public:
    virtual ~IDeviceInfo() = default;

    // The operating system in words, e.g. "Debian GNU/Linux 12 (bookworm); Linux 6.1.0-18-amd64 x86_64".
    virtual std::string OsDescription() const = 0;
    // The device model, e.g. "LENOVO 20XW".
    virtual std::string DeviceModel() const = 0;
    // The device's own network addresses (loopback left out) in the order the system gives them.
    virtual std::vector<DeviceAddress> Addresses() const = 0;
    virtual NetworkReach Reach() const = 0;
};

} // namespace lumbera
