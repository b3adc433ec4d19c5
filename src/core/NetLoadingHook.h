#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace lumbera {

// How the socket manager puts up the network loading overlay while it waits for replies: (time-out in
// seconds, awaited reply command ids). The UI layer wires it into the engine's services; with none wired a
// request is sent without an overlay.
struct NetLoadingHook {
    static constexpr const char* kServiceName = "network loading overlay";

    std::function<void(float timeout, std::vector<int32_t> protos)> start;
};

} // namespace lumbera
