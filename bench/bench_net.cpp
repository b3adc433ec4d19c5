// Packets from the demo game server over loopback, through the shell's whole receive path: the Beast backend's
// I/O thread, the main-thread queue, the connection unit and group, the packet centre and the script's receive
// function in Lua. Baseline, in the same run: a bare Beast client on this thread reading the same packets from the
// same server. A round asks the server's flood command for 1,000 packets (from the script in the shell's case) and
// is timed until the last one has been received.
//
// After the benchmarks, a round-trip run on the real clock at 30 frames a second: each frame the script sends
// one echo and its receive function notes when it came back. Events reach the main thread between frames, so
// a round trip does not wait for the next frame.
//
// Main-thread CPU per packet: the CPU time of this thread over a round, divided by the packets of the round.
#include "BestTimeReporter.h"

#include "app/MainLoop.h"
#include "backends/BeastWebSockets.h"
#include "engine/scene/Engine.h"
#include "net/PacketMessage.h"
#include "net/script_api.h"
#include "script/state/ScriptApiRegistry.h"
#include "script/state/ScriptLookup.h"
#include "script/state/ScriptState.h"
#include "tools/GameServer.h"
#include "tools/GameServerCommands.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lumbera;
using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr int kRound = 1000;
constexpr size_t kPayload = 12; // a 16-byte packet message

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int NowMicros(lua_State* L) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    lua_pushnumber(L, double(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    return 1;
}

GameServer& Server() {
    static GameServer server{GameServerOptions{.broadcastPeriod = 0ms}};
    static bool started = [] {
        std::string error;
        if (!server.Start(error)) std::fprintf(stderr, "bench_net: the game server did not start: %s\n", error.c_str());
        return true;
    }();
    (void)started;
    return server;
}

// The payload of the flood command: int32 count, int32 payload size.
std::string FloodRequest() {
    std::string out;
    for (uint32_t v : {uint32_t(kRound), uint32_t(kPayload)})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
}

constexpr const char* kScript = R"(
local mgr = TCPClientMgr.Instance
got = 0
rtts = {}
local sentAt = nil
NetPacketCenter.RegistLuaReceiveFunc(NetPacketCenter_PostReceiveBytes(function(cmd, socket, bytes)
    got = got + 1
    if sentAt then
        rtts[#rtts + 1] = now_us() - sentAt
        sentAt = nil
    end
end))
mgr:ClearIpPool(1)
mgr:AddIpToPool(1, "127.0.0.1", PORT)
mgr:ConnectSocket(1, 1)
local payload = string.rep("z", PAYLOAD)
function Flood()
    mgr:SendPacket(99004, FLOOD_REQUEST, 1, {})
end
function Tick()
    if sentAt == nil then
        sentAt = now_us()
        mgr:SendPacket(90001, payload, 1, {})
    end
end
)";

// An engine with the shell's network and a script state driving it through the script API.
struct ShellClient {
    ShellClient() {
        engine.GetServices().webSockets.Wire(sockets);
        engine.Singleton<script::ScriptApiRegistry>().Add("net", RegisterNetScriptApi);
        state = std::make_unique<script::ScriptState>(engine, 1, script::ScriptPaths{});
        lua_register(state->L(), "now_us", NowMicros);
        state->RunString("PORT = '" + std::to_string(Server().Port()) + "'; PAYLOAD = " + std::to_string(kPayload));
        const std::string request = FloodRequest();
        lua_pushlstring(state->L(), request.data(), request.size());
        lua_setglobal(state->L(), "FLOOD_REQUEST");
        ok = state->RunString(kScript) && RunUntil([&] { return Bool("TCPClientMgr.Instance:SocketConnected(1)"); });
    }

    bool Bool(const std::string& expression) {
        lua_State* L = state->L();
        if (!state->RunString("__v = " + expression)) return false;
        lua_getglobal(L, "__v");
        const bool v = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return v;
    }
    double Number(const char* global) {
        lua_State* L = state->L();
        lua_getglobal(L, global);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = MainThreadQueue::Clock::now() + 10s;
        while (!done()) {
            if (!engine.Queue().WaitUntil(deadline)) return done();
            engine.DeliverQueuedEvents();
        }
        return true;
    }

    Engine engine;
    BeastWebSockets sockets{[this](std::function<void()> e) { engine.Queue().Post(std::move(e), "WebSocket event"); }};
    std::unique_ptr<script::ScriptState> state;
    bool ok = false;
};

void ReportCpu(benchmark::State& bs, double cpu) {
    bs.counters["main_cpu_us_per_packet"] =
        benchmark::Counter(cpu * 1e6 / double(std::max<int64_t>(1, bs.iterations() * kRound)));
    bs.SetItemsProcessed(bs.iterations() * kRound);
}

void BM_ShellReceivePath(benchmark::State& bs) {
    ShellClient client;
    if (!client.ok) {
        bs.SkipWithError("the shell's client did not connect");
        return;
    }
    double cpu = 0;
    for (auto _ : bs) {
        const double target = client.Number("got") + kRound;
        const double before = ThreadCpuSeconds();
        client.state->RunString("Flood()");
        if (!client.RunUntil([&] { return client.Number("got") >= target; })) {
            bs.SkipWithError("the echoes did not come back");
            break;
        }
        cpu += ThreadCpuSeconds() - before;
    }
    ReportCpu(bs, cpu);
}

void BM_BareBeast(benchmark::State& bs) {
    asio::io_context ioc;
    websocket::stream<tcp::socket> ws(ioc);
    tcp::resolver resolver(ioc);
    asio::connect(ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(Server().Port())));
    ws.next_layer().set_option(tcp::no_delay(true));
    ws.handshake("127.0.0.1", "/");
    ws.binary(true);
    const std::string request = FloodRequest();
    const std::vector<uint8_t> message =
        PacketMessage::Encode(game_cmd::kFlood, std::vector<uint8_t>(request.begin(), request.end()));
    beast::flat_buffer buffer;
    double cpu = 0;
    int64_t ids = 0;
    for (auto _ : bs) {
        const double before = ThreadCpuSeconds();
        ws.write(asio::buffer(message));
        for (int i = 0; i < kRound; ++i) {
            ws.read(buffer);
            // What any client does with a packet: take its command id and its payload.
            const auto* bytes = static_cast<const uint8_t*>(buffer.data().data());
            ids += bytes[0] | (bytes[1] << 8);
            std::vector<uint8_t> payload(bytes + 4, bytes + buffer.size());
            benchmark::DoNotOptimize(payload);
            buffer.consume(buffer.size());
        }
        cpu += ThreadCpuSeconds() - before;
    }
    benchmark::DoNotOptimize(ids);
    ReportCpu(bs, cpu);
    ws.close(websocket::close_code::normal);
}

BENCHMARK(BM_BareBeast)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ShellReceivePath)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Round trips of a script's echo, one sent per frame, on the real clock at 30 fps.
void RoundTripsAt30Fps(int frames) {
    ShellClient client;
    if (!client.ok) {
        std::printf("round trip at 30 fps: the shell's client did not connect\n");
        return;
    }
    client.engine.Settings().targetFrameRate = 30;
    MainLoop::Hooks hooks;
    hooks.afterFrame = [&](int64_t) { client.state->RunString("Tick()"); };
    MainLoop::Run(client.engine, {}, frames, hooks);
    lua_State* L = client.state->L();
    std::vector<double> rtts;
    lua_getglobal(L, "rtts");
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        rtts.push_back(lua_tonumber(L, -1) / 1000.0);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (rtts.empty()) {
        std::printf("round trip at 30 fps: no echo came back\n");
        return;
    }
    std::sort(rtts.begin(), rtts.end());
    const auto at = [&](double q) { return rtts[std::min(rtts.size() - 1, size_t(q * double(rtts.size())))]; };
    std::printf("round trip at 30 fps over %zu frames: median %.3f ms, 99th percentile %.3f ms, max %.3f ms (a "
                "frame is 33.3 ms)\n",
                rtts.size(), at(0.5), at(0.99), rtts.back());
}

class SummaryReporter : public BestTimeReporter {
public:
    void PrintSummary() const override {
        const double bare = Best("BM_BareBeast");
        const double shell = Best("BM_ShellReceivePath");
        if (bare > 0 && shell > 0)
            std::printf("packets per second: bare Beast %.0f, the shell's path to Lua %.0f; ratio %.2f\n",
                        kRound / (bare * 1e-3), kRound / (shell * 1e-3), bare / shell);
        // Ten seconds of frames, after the benchmarks so that nothing else runs meanwhile.
        RoundTripsAt30Fps(300);
    }
};

} // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
