#pragma once

#include "engine/core/Log.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumbera {

struct GameServerOptions {
    // An IP address to listen on; loopback unless asked otherwise.
    std::string host = "127.0.0.1";
    // 0: any free port (Port() tells which).
    uint16_t port = 0;
    // PEM files of the certificate chain and the private key; both set: wss:// instead of ws://.
    std::string tlsCertFile{};
    std::string tlsKeyFile{};
    // Between broadcast rounds to the logged-in clients; zero or less: none.
    std::chrono::milliseconds broadcastPeriod{5000};
    // The fishing demo: its generator's seed (the same seed and requests give the same creatures and catches),
    // and the time between banners to its players (zero or less: none).
    uint64_t seed = 1;
    std::chrono::milliseconds bannerPeriod{10000};
    // Refuse every connection from the start until told otherwise.
    bool refuse = false;
    // Drop each connection this long after its handshake.
    std::optional<std::chrono::milliseconds> dropAfter{};
    // A larger incoming message closes its connection (code 1009).
    size_t maxMessageBytes = 1u << 20;
    // Messages waiting for a client that reads too slowly; past this the connection is dropped.
    size_t maxQueuedBytes = 16u << 20;
    // The TLS and WebSocket opening handshakes must finish within this time.
    std::chrono::milliseconds handshakeTimeout{10000};
};

// What the server has done since it started.
struct GameServerCounters {
    uint64_t accepted = 0;   // opening handshakes completed
    uint64_t refused = 0;    // handshakes answered 503 while refusing
    uint64_t open = 0;       // connections open now
    uint64_t ended = 0;      // accepted connections that have ended
    uint64_t logins = 0;     // successful logins
    uint64_t received = 0;   // packet messages received
    uint64_t sent = 0;       // messages sent
    uint64_t broadcasts = 0; // broadcast rounds
    uint64_t banners = 0;    // fishing banner rounds
    uint64_t catches = 0;    // fishing fires that caught a creature
    uint64_t ignored = 0;    // text messages, messages too short for a command id, unknown commands, and
                             // fishing payloads that do not parse (answered all the same where the reply can say so)
    uint64_t oversize = 0;   // connections closed for a too large message
    uint64_t dropped = 0;    // connections dropped by command or by the drop-after time
};

// A small game server for development on loopback: WebSocket (or TLS WebSocket) connections carrying one
// packet per binary message (int32 little-endian command id, then the payload). It answers the commands of
// GameServerCommands.h on its own I/O thread, the fishing demo's through FishingRooms. Log lines go to the sink
// from that thread.
class GameServer {
public:
    using LogSink = std::function<void(const LogEntry&)>;

    explicit GameServer(GameServerOptions options, LogSink log = {});
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Loads the TLS files, listens and starts the I/O thread; false with the reason when it cannot. A server
    // starts once.
    bool Start(std::string& error);
    // Closes every connection and joins the I/O thread; also done by the destructor.
    void Stop();

    uint16_t Port() const;
    // "ws://HOST:PORT" or "wss://HOST:PORT" (an IPv6 host in brackets).
    std::string Url() const;

    GameServerCounters Counters() const;
    // Waits until the counters satisfy `done` or the time runs out; the last answer.
    bool WaitFor(const std::function<bool(const GameServerCounters&)>& done, std::chrono::milliseconds timeout) const;

    // The control commands, from the owner's thread.
    void DropAll(std::optional<uint16_t> closeCode = std::nullopt);
    void Refuse(std::optional<std::chrono::milliseconds> duration = std::nullopt);
    void AcceptAgain();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace lumbera
