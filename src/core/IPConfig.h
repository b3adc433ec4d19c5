#pragma once

#include <string>

namespace lumbera {

// Hosts and ports of the game servers (config.json "servers"), as text. The login host is a DNS name so
// that it is reached over TLS; the defaults stand in until the package names its servers.
struct IPConfig {
    std::string loginIP = "login.example.com";
    std::string loginPort = "9009";
    std::string bankIP = "10.0.0.3";
    std::string bankPort = "8003";
    std::string hornIP = "10.0.0.2";
    std::string hornPort = "16090";
    std::string taskIP = "10.0.0.4";
    std::string taskPort = "16058";
};

} // namespace lumbera
