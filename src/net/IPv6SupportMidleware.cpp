/*
 * Chooses host and address family from a probe string of the form host&&family. Host and IPv4 are
 * set as defaults first, so a short answer or an exception leaves a usable result.
 */
#include "net/IPv6SupportMidleware.h"

#include "engine/core/Log.h"

#include <exception>
#include <string_view>
#include <vector>

namespace lumbera {

std::string IPv6SupportMidleware::GetIPv6(const std::string& mHost, const std::string& /*mPort*/) {
    return mHost + "&&ipv4";
}

void IPv6SupportMidleware::getIPType(const std::string& serverIp, const std::string& serverPorts,
                                     std::string& newServerIp, AddressFamily& mIPType, Log& log) {
    mIPType = AddressFamily::InterNetwork;
    newServerIp = serverIp;
    try {
        const std::string s = GetIPv6(serverIp, serverPorts);
        if (s.empty()) return;
        std::vector<std::string> parts;
        constexpr std::string_view kSep = "&&";
        size_t from = 0;
        for (size_t at; (at = s.find(kSep, from)) != std::string::npos; from = at + kSep.size())
            parts.push_back(s.substr(from, at - from));
        // Adds the rest after the last separator: "example&&ipv4" gives "example" and "ipv4". The
        // second part is not "ipv6", so the defaults stay.
        parts.push_back(s.substr(from));
        if (parts.size() >= 2 && parts[1] == "ipv6") {
            newServerIp = parts[0];
            mIPType = AddressFamily::InterNetworkV6;
        }
    } catch (const std::exception& e) {
        log.Info(std::string("GetIPv6 error:") + e.what());
    }
}

} // namespace lumbera
