// Echo round trips through the demo game server over loopback, as a client whose events go through the
// main-thread queue sees them. Baseline: one 16-byte echo at a time. Against it: a 64 KiB echo, and ten
// small echoes in flight at once (the time for all ten).
#include "BestTimeReporter.h"

#include "backends/BeastWebSockets.h"
#include "engine/core/MainThreadQueue.h"
#include "net/PacketMessage.h"
#include "tools/GameServer.h"
#include "tools/GameServerCommands.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace lumbera;
using namespace std::chrono_literals;

// A server, one open client and a count of the echoes that came back.
struct EchoRig {
    EchoRig() {
        std::string error;
        if (!server.Start(error)) {
            failed = error;
            return;
        }
        client = factory.CreateClient();
        client->SetEventHandler([this](const WebSocketEvent& e) {
            if (e.kind == WebSocketEvent::Kind::Open) open = true;
            if (e.kind == WebSocketEvent::Kind::Binary) ++echoes;
            if (e.kind == WebSocketEvent::Kind::Error || e.kind == WebSocketEvent::Kind::Closed) failed = e.data;
        });
        client->Connect(server.Url());
        RunUntil([&] { return open; });
    }

    // False when the connection failed or the time ran out.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = MainThreadQueue::Clock::now() + 10s;
        while (!done() && failed.empty()) {
            if (!queue.WaitUntil(deadline)) break;
            queue.Drain([](std::string_view, std::string_view) {});
        }
        return done() && failed.empty();
    }

    // Sends `count` echoes of `payload` bytes and waits for them all.
    bool Echo(const std::vector<uint8_t>& message, size_t count) {
        const size_t target = echoes + count;
        for (size_t i = 0; i < count; ++i) client->SendBinary(message);
        return RunUntil([&] { return echoes >= target; });
    }

    MainThreadQueue queue;
    GameServer server{GameServerOptions{.broadcastPeriod = 0ms}};
    BeastWebSockets factory{[this](std::function<void()> e) { queue.Post(std::move(e), "websocket event"); }};
    std::unique_ptr<IWebSocketClient> client;
    bool open = false;
    size_t echoes = 0;
    std::string failed;
};

void EchoRounds(benchmark::State& state, size_t payloadBytes, size_t inFlight) {
    EchoRig rig;
    const auto message = PacketMessage::Encode(game_cmd::kEcho, std::vector<uint8_t>(payloadBytes, 0x5a));
    for (auto _ : state) {
        if (!rig.Echo(message, inFlight)) {
            state.SkipWithError(("the echo did not come back: " + rig.failed).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inFlight * message.size()));
}

void BM_EchoSmall(benchmark::State& state) { EchoRounds(state, 12, 1); }
void BM_EchoLarge(benchmark::State& state) { EchoRounds(state, 64 * 1024 - 4, 1); }
void BM_EchoTenInFlight(benchmark::State& state) { EchoRounds(state, 12, 10); }

BENCHMARK(BM_EchoSmall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EchoLarge)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EchoTenInFlight)->Unit(benchmark::kMicrosecond)->UseRealTime();

class SummaryReporter : public BestTimeReporter {
public:
    void PrintSummary() const override {
        const double small = Best("BM_EchoSmall");
        if (small <= 0) return;
        std::printf("echo round trip of 16 bytes: %.1f us (baseline)\n", small);
        if (Best("BM_EchoLarge") > 0) std::printf("64 KiB echo: %.2f x the baseline\n", Best("BM_EchoLarge") / small);
        if (Best("BM_EchoTenInFlight") > 0)
            std::printf("ten 16-byte echoes in flight: %.2f x the baseline for all ten\n",
                        Best("BM_EchoTenInFlight") / small);
    }
};

} // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
