#pragma once

#include "backends/BeastWebSockets.h"
#include "support/CoreFixture.h"
#include "support/WsTestServer.h"

#include <chrono>
#include <functional>
#include <string>

namespace lumbera::test {

// The core fixture with real WebSocket connections on loopback: their events reach the engine's queue and
// run on this thread, in a frame step or through WaitFor. A test server answers (echo unless made silent).
class NetFixture : public CoreFixture {
protected:
    NetFixture() { engine.GetServices().webSockets.Wire(sockets); }

    // Delivers queued events as they arrive until `done` holds; false when 10 s pass first.
    bool WaitFor(const std::function<bool()>& done) {
        const auto deadline = MainThreadQueue::Clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (!engine.Queue().WaitUntil(deadline)) return done();
            engine.DeliverQueuedEvents();
        }
        return true;
    }

    std::string Port() const { return std::to_string(server.Port()); }
    // The port of a refusing address, as text.
    static std::string RefusingPort() {
        const std::string url = testing::RefusingUrl();
        return url.substr(url.rfind(':') + 1);
    }

    testing::WsTestServer server;
    BeastWebSockets sockets{
        [this](std::function<void()> event) { engine.Queue().Post(std::move(event), "WebSocket event"); }};
};

} // namespace lumbera::test
