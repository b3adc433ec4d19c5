#pragma once

#include <string>

namespace lumbera {

class Log;

enum class AddressFamily { InterNetwork, InterNetworkV6 };

// The address probe: which host and address family to connect with. This platform always reaches servers
// by the host it was given, over IPv4.
struct IPv6SupportMidleware {
    // "<host>&&ipv4".
    static std::string GetIPv6(const std::string& mHost, const std::string& mPort);
    static void getIPType(const std::string& serverIp, const std::string& serverPorts, std::string& newServerIp,
                          AddressFamily& mIPType, Log& log);
};

} // namespace lumbera
