#pragma once

#include <cstdint>
#include <string>

namespace lumbera {

// One entry of a connection group's address pool (WebClientGroup::IPInfo). Shared between the pool and the
// unit that holds it, so a unit keeps a valid entry after the pool was emptied.
class IPInfo {
public:
    int32_t index = 0;   // the entry's position in the pool when it was added
    std::string ip;      // host name or address
    std::string port;    // decimal port
    bool ipUsed = false; // true while a unit holds the entry

    IPInfo(int32_t _index, std::string _ip, std::string _port)
        : index(_index), ip(std::move(_ip)), port(std::move(_port)) {}
};

} // namespace lumbera
