#pragma once

#include "platform_if/WebSocketClient.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace lumbera {

struct BeastWebSocketsOptions {
    // A larger incoming message is an Error event and closes the connection with code 1009.
    size_t maxMessageBytes = 16u << 20;
    // Resolving, connecting and both handshakes must finish within this time.
    std::chrono::milliseconds handshakeTimeout{10000};
    // Checked for wss:// (chain and host name) unless switched off.
    bool verifyPeer = true;
    // PEM certificates of the authorities wss:// servers are trusted under, instead of the system store: the
    // file names exactly whom the package trusts. Empty: the system store. A file that cannot be loaded
    // leaves nothing trusted (see SetupError), so no server verifies rather than the wrong ones.
    std::string caFile{};
};

// WebSocket clients over Boost.Beast, all served by one I/O thread. Events are handed to `sink` from that
// thread; the sink must run them later on the owner's thread (for instance by posting to its queue).
// Destroying the factory closes every connection and joins the I/O thread.
class BeastWebSockets : public IWebSocketFactory {
public:
    using Sink = std::function<void(std::function<void()>)>;

    explicit BeastWebSockets(Sink sink, BeastWebSocketsOptions options = {});
    ~BeastWebSockets() override;
    BeastWebSockets(const BeastWebSockets&) = delete;
    BeastWebSockets& operator=(const BeastWebSockets&) = delete;

    std::unique_ptr<IWebSocketClient> CreateClient() override;
    // Why the TLS trust could not be set up ("Cannot load the TLS CA file '<path>': <why>"); empty when it was.
    const std::string& SetupError() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace lumbera
