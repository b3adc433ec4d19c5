#pragma once

#include "platform_if/DeviceInfo.h"

namespace lumbera::test {

// Device facts a test sets; the device the shell asks is this record.
class FakeDeviceInfo : public IDeviceInfo {
public:
    std::string OsDescription() const override { return os; }
    std::string DeviceModel() const override { return model; }
    std::vector<DeviceAddress> Addresses() const override { return addresses; }
    NetworkReach Reach() const override { return reach; }

    std::string os = "Android OS 13 / API-33";
    std::string model = "Xiaomi 2201123C";
    std::vector<DeviceAddress> addresses{{DeviceAddress::Family::IPv4, {192, 168, 1, 20}}};
    NetworkReach reach = NetworkReach::LocalNetwork;
};

} // namespace lumbera::test
