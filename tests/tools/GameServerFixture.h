#pragma once

#include "tools/GameServer.h"

#include "backends/BeastWebSockets.h"
#include "engine/core/MainThreadQueue.h"
#include "net/PacketMessage.h"
#include "support/TestCertificates.h"
#include "support/TestPaths.h"
#include "tools/GameServerCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

namespace lumbera::game_server_test {

namespace fs = std::filesystem;
using Kind = WebSocketEvent::Kind;
using namespace std::chrono_literals;
using namespace game_cmd;

inline constexpr auto kWaitLimit = 10s;

inline std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

inline std::vector<uint8_t> Message(int32_t cmd, const std::string& payload = {}) {
    return PacketMessage::Encode(cmd, std::vector<uint8_t>(payload.begin(), payload.end()));
}

inline std::string Int32(int32_t v) {
    const auto m = PacketMessage::Encode(v, std::nullopt);
    return std::string(m.begin(), m.end());
}

inline int32_t Int32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes.at(at + i))) << (8 * i);
    return int32_t(v);
}

inline int32_t CmdOf(const std::string& message) {
    Log log;
    auto p = PacketMessage::Decode(std::span(reinterpret_cast<const uint8_t*>(message.data()), message.size()), 0, log);
    return p ? p->CmdID : -1;
}

// A certificate and key for 127.0.0.1 as PEM files in `dir`, signed by `ca` or by itself.
inline std::pair<fs::path, fs::path> WriteCertificate(const test::TempDir& dir, const std::string& name,
                                                      const testing::PemIdentity* ca = nullptr) {
    const testing::PemIdentity id = ca ? testing::MakeServerCertificate(*ca, {"IP:127.0.0.1"})
                                       : testing::MakeSelfSignedCertificate({"IP:127.0.0.1"});
    return {dir.Write(name + ".pem", id.certPem), dir.Write(name + ".key", id.keyPem)};
}

// One client connection and what it has received.
struct Client {
    std::unique_ptr<IWebSocketClient> socket;
    std::vector<WebSocketEvent> events;

    size_t Count(Kind kind) const {
        return size_t(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; }));
    }
    bool Ended() const { return Count(Kind::Closed) + Count(Kind::Error) > 0; }
    // The binary messages received, in order.
    std::vector<std::string> Binaries() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.kind == Kind::Binary) out.push_back(e.data);
        return out;
    }
    std::vector<std::string> WithCmd(int32_t cmd) const {
        std::vector<std::string> out;
        for (const auto& m : Binaries())
            if (CmdOf(m) == cmd) out.push_back(m);
        return out;
    }
    void Send(const std::vector<uint8_t>& bytes) { socket->SendBinary(bytes); }
};

class GameServerTest : public ::testing::Test {
protected:
    // Starts a server with these options; its log lines are kept.
    GameServer& Serve(GameServerOptions options = {}) {
        server = std::make_unique<GameServer>(std::move(options), [this](const LogEntry& e) {
            std::lock_guard lock(logMutex);
            logLines.push_back(e.text);
        });
        std::string error;
        EXPECT_TRUE(server->Start(error)) << error;
        return *server;
    }

    bool Logged(const std::string& fragment) {
        std::lock_guard lock(logMutex);
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }

    Client& Connect(const std::string& url = {}) {
        clients.push_back(std::make_unique<Client>());
        Client& c = *clients.back();
        c.socket = factory->CreateClient();
        c.socket->SetEventHandler([&c](const WebSocketEvent& e) { c.events.push_back(e); });
        c.socket->Connect(url.empty() ? server->Url() : url);
        return c;
    }

    // A connection both sides see open: the client can open before the server's side has resumed past its
    // handshake, and a control command sent then would miss the new connection.
    Client& Open() {
        const uint64_t acceptedBefore = server->Counters().accepted;
        Client& c = Connect();
        EXPECT_TRUE(RunUntil([&] { return c.Count(Kind::Open) == 1 || c.Ended(); }));
        EXPECT_EQ(c.Count(Kind::Open), 1u);
        const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        while (server->Counters().accepted == acceptedBefore && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_GT(server->Counters().accepted, acceptedBefore);
        return c;
    }

    // Runs queued client events on this thread until `done` holds or the time limit passes.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = MainThreadQueue::Clock::now() + kWaitLimit;
        while (!done()) {
            if (!queue.WaitUntil(deadline)) return done();
            queue.Drain([](std::string_view name, std::string_view error) { ADD_FAILURE() << name << ": " << error; });
        }
        return true;
    }

    // Sends a message and waits for the next message of the reply id.
    std::string Ask(Client& c, const std::vector<uint8_t>& message, int32_t replyCmd) {
        const size_t before = c.WithCmd(replyCmd).size();
        c.Send(message);
        if (!RunUntil([&] { return c.WithCmd(replyCmd).size() > before || c.Ended(); })) return {};
        const auto replies = c.WithCmd(replyCmd);
        return replies.size() > before ? replies[before] : std::string();
    }

    // True when the connection still answers, and every message the server queued before has arrived.
    bool StillAnswers(Client& c) {
        const std::string probe = "probe " + std::to_string(++probes);
        const auto m = Message(kEcho, probe);
        return Ask(c, m, kEcho) == std::string(m.begin(), m.end());
    }

    // Declared first so they outlive the server, whose I/O thread logs until it stops.
    std::mutex logMutex;
    std::vector<std::string> logLines;
    MainThreadQueue queue;
    std::unique_ptr<BeastWebSockets> factory = std::make_unique<BeastWebSockets>(
        [this](std::function<void()> e) { queue.Post(std::move(e), "websocket event"); },
        BeastWebSocketsOptions{.verifyPeer = false});
    std::unique_ptr<GameServer> server;
    std::vector<std::unique_ptr<Client>> clients;
    int probes = 0;
};

} // namespace lumbera::game_server_test
