#pragma once

#include <functional>

namespace lumbera {

// How the root drives the network once per frame and shuts it at quit. The network layer wires it into the
// engine's services (the core does not know the socket manager); with none wired the root does neither.
struct NetworkPump {
    static constexpr const char* kServiceName = "network pump";

    std::function<void()> update;
    std::function<void()> shutdown;
};

} // namespace lumbera
