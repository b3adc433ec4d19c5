/*
 * Defines the serve subcommand and runs one of two development servers until a stop signal
 * arrives. AddServeSubcommand binds the flags to a ServeOptions, and RunServe, called after
 * parsing, checks the combination, blocks the stop signals and passes control to ServeGame or
 * ServeUpdate. Both follow the same course: start the server, print its URL, wait in sigwait, stop
 * the server. The signals must be blocked before either server starts, or a signal could end the
 * process instead of reaching sigwait.
 */
#include "app/ServeCommand.h"

#include "app/NumberFlags.h"
#include "base/ExitStatus.h"
#include "tools/GameServer.h"
#include "tools/GameServerCommands.h"
#include "tools/UpdateServer.h"

#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <signal.h>

#include <cmath>
#include <cstdio>

namespace lumbera {

namespace {

constexpr int kServeFailed = 1;
// The defaults are applied when a server is set up, not when flags are parsed. The help texts
// repeat these numbers, so the two have to be changed together.
constexpr double kDefaultBroadcastSeconds = 5;
constexpr double kDefaultBannerSeconds = 10;
constexpr uint64_t kDefaultSeed = 1;
constexpr uint16_t kDefaultGamePort = 9009;
constexpr uint16_t kDefaultUpdatePort = 8765;

// Rounds to the nearest millisecond instead of cutting off: 2.0006 seconds gives 2001, not 2000.
// Anything below half a millisecond becomes 0.
std::chrono::milliseconds Millis(double seconds) {
    return std::chrono::milliseconds(static_cast<int64_t>(std::llround(seconds * 1000)));
}

// Builds the command table for the help footer. The leading ids come from the game_cmd constants
// and follow them, but the reply ids inside the texts, such as 10002, are typed out and need
// changing by hand.
std::string CommandList() {
    using namespace game_cmd;
    const auto line = [](int32_t id, const char* what) { return "  " + std::to_string(id) + "  " + what + "\n"; };
    return "Commands (int32 little-endian id, then the payload; one binary message per packet):\n" +
           line(kLogin, "login: the user name (1 to 32 bytes); reply 10002: int32 result (0 ok), int32 session") +
           line(kHeartbeat, "heartbeat: reply with the same id and int64 server milliseconds") +
           line(kEcho, "echo: the same message comes back") +
           line(kBroadcast, "broadcast to logged-in clients: uint32 round, then \"broadcast N\"") +
           line(kDropAll, "drop every connection (int32 close code: close with it instead)") +
           line(kRefuse, "refuse new connections (int32 ms; none: until 99003); acknowledged") +
           line(kAcceptAgain, "accept new connections again; acknowledged") +
           line(kFlood, "flood: int32 count, int32 size; the server sends count 90002 packets of size zero bytes") +
           "Fishing demo (payloads: the messages of examples/fishing/content/Proto/Fishing.proto):\n" +
           line(kFishingLogin, "LoginReq; reply 21002 LoginRep (result 0 ok, 1 bad name; 1000 coins to start)") +
           line(kFishingRoomList, "RoomListReq; reply 21004 RoomListRep (Beginner Bay, Coral Reef, Dragon Deep)") +
           line(kFishingEnter, "EnterRoomReq; reply 21006 EnterRoomRep (1 no such room, 2 not logged in, 3 too "
                               "few coins)") +
           line(kFishingFire, "FireReq; reply 21008 FireRep (0 missed, 1 caught, 2 not in a room, 3 too few coins, "
                              "4 no such creature)") +
           line(kFishingSpawn, "CreatureSpawn to the room: the creatures that replace caught ones") +
           line(kFishingLeave, "LeaveRoomReq; reply 21012 LeaveRoomRep (1 unreadable request, 2 not in a room)") +
           line(kFishingBanner, "Banner to the fishing players, every --banner-every seconds") +
           "Control commands (99001-99004) are honoured from loopback peers only.";
}

} // namespace

// Only declares the flags; values land in options during parsing, so options must live at least
// that long. Flags left out leave their optional fields empty, which is how GameOnlyFlag later
// tells a given flag from a default.
CLI::App* AddServeSubcommand(CLI::App& cli, ServeOptions& options) {
    CLI::App* cmd = cli.add_subcommand("serve", "Run a development server on loopback.");
    cmd->add_flag("--game", options.game,
                  "The demo game server: WebSocket packet messages (login, heartbeat, echo, periodic broadcasts, "
                  "control commands, the fishing demo's rooms)");
    cmd->add_option("--host", options.host, "IP address to listen on (default 127.0.0.1)")
        ->type_name("ADDRESS")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Sixteen bytes hold an IPv6 address, the larger of the two forms. The parsed
                // bytes are not used, only whether parsing worked, so "::1" passes and a host name
                // such as "localhost" is refused.
                unsigned char any[16];
                const bool ip =
                    inet_pton(AF_INET, text.c_str(), any) == 1 || inet_pton(AF_INET6, text.c_str(), any) == 1;
                return ip ? std::string() : "'" + text + "' is not an IPv4 or IPv6 address";
            },
            ""));
    cmd->add_option("--update", options.update,
                    "Serve this folder over HTTP/1.1 (an update folder made by lumbera publish): GET and HEAD, "
                    "byte ranges, kept connections, nothing outside the folder")
        ->type_name("DIR");
    AddPortFlag(*cmd, "--port", options.port,
                "Port to listen on (default 9009 for --game, 8765 for --update; 0: any free port)");
    // Takes both files or none: expected(2) makes CLI11 refuse a single one, and ServeGame relies
    // on finding two entries.
    cmd->add_option("--tls", options.tls, "Serve wss:// with this certificate chain and private key (PEM files)")
        ->expected(2)
        ->type_name("CERT KEY");
    AddPositiveNumberFlag(*cmd, "--broadcast-every", options.broadcastEvery,
                          "Seconds between broadcasts to the logged-in clients (default 5)");
    AddWholeNumberFlag(*cmd, "--seed", options.seed,
                       "Seed of the fishing demo's generator: the same seed and requests give the same creatures "
                       "and catches (default 1)");
    AddPositiveNumberFlag(*cmd, "--banner-every", options.bannerEvery,
                          "Seconds between banners to the fishing players (default 10)");
    cmd->add_flag("--refuse", options.refuse,
                  "Refuse every new connection (HTTP 503) until a control command says otherwise");
    AddPositiveNumberFlag(*cmd, "--drop-after", options.dropAfter,
                          "Drop each connection this many seconds after it opened");
    cmd->footer(CommandList() + "\nPrints \"lumbera serve: game server on URL\" (--game) or \"Serving DIR on URL\" "
                                "(--update) once listening and serves until SIGINT or SIGTERM (status 0).");
    return cmd;
}

namespace {

// The same set is used for blocking and for waiting, so the two cannot drift apart.
sigset_t StopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    return stopSignals;
}

// Waits for SIGINT or SIGTERM (blocked by the caller before any server thread started) and says which came.
void AwaitStopSignal(const sigset_t& stopSignals) {
    int signal = 0;
    // A blocked signal stays pending, so one that arrived while the server was starting is picked
    // up here at once.
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "lumbera serve: stopping on %s\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
}

// Translates the flags into the server's own options, then runs it to the end. Returns 0 after a
// stop signal and kServeFailed when the server cannot start.
int ServeGame(const ServeOptions& options, const sigset_t& stopSignals) {
    GameServerOptions o;
    o.host = options.host;
    o.port = options.port.value_or(kDefaultGamePort);
    if (options.tls.size() == 2) {
        o.tlsCertFile = options.tls[0];
        o.tlsKeyFile = options.tls[1];
    }
    o.broadcastPeriod = Millis(options.broadcastEvery.value_or(kDefaultBroadcastSeconds));
    o.seed = options.seed.value_or(kDefaultSeed);
    o.bannerPeriod = Millis(options.bannerEvery.value_or(kDefaultBannerSeconds));
    o.refuse = options.refuse;
    // Has no default among the constants above: without the flag the field keeps the value
    // GameServerOptions gives it.
    if (options.dropAfter) o.dropAfter = Millis(*options.dropAfter);

    // Log lines go to stderr, so stdout carries just the line with the URL.
    GameServer server(o, [](const LogEntry& e) {
        std::fprintf(stderr, "lumbera serve: %s%s\n", e.level == LogLevel::Info ? "" : "warning: ", e.text.c_str());
    });
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "lumbera serve: %s\n", error.c_str());
        return kServeFailed;
    }
    // Printed only after Start has succeeded, so a script can wait for this line before it
    // connects. The URL is asked from the server because port 0 leaves the choice of port open
    // until then.
    std::printf("lumbera serve: game server on %s\n", server.Url().c_str());
    // Output to a pipe or file is buffered, and the thread is about to block in sigwait; without
    // the flush a waiting reader would not see the line.
    std::fflush(stdout);
    AwaitStopSignal(stopSignals);
    server.Stop();
    return 0;
}

// Requires options.update to be set, which RunServe makes sure of before it calls this.
int ServeUpdate(const ServeOptions& options, const sigset_t& stopSignals) {
    UpdateServer server({*options.update, options.host, options.port.value_or(kDefaultUpdatePort)},
                        [](const std::string& line) { std::fprintf(stderr, "lumbera serve: %s\n", line.c_str()); });
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "lumbera serve: %s\n", error.c_str());
        return kServeFailed;
    }
    std::printf("Serving %s on %s\n", options.update->c_str(), server.Url().c_str());
    std::fflush(stdout);
    AwaitStopSignal(stopSignals);
    server.Stop();
    return 0;
}

// A flag of the game server given to the update server, or nothing.
const char* GameOnlyFlag(const ServeOptions& options) {
    // Returns the first match in this order, so with both --tls and --seed given only --tls is
    // named. --host and --port are not listed because both servers use them.
    if (!options.tls.empty()) return "--tls";
    if (options.broadcastEvery) return "--broadcast-every";
    if (options.seed) return "--seed";
    if (options.bannerEvery) return "--banner-every";
    if (options.refuse) return "--refuse";
    if (options.dropAfter) return "--drop-after";
    return nullptr;
}

} // namespace

// Usage mistakes return kUsageError before the signal mask is touched or a server is made.
int RunServe(const ServeOptions& options) {
    // The two sides are equal when both servers are asked for or neither is, so this one test
    // demands exactly one.
    if (options.game == options.update.has_value()) {
        std::fprintf(stderr, "lumbera serve: say what to serve: --game (the demo game server) or --update DIR "
                             "(an update folder)\n");
        return kUsageError;
    }
    if (options.update) {
        if (const char* flag = GameOnlyFlag(options)) {
            std::fprintf(stderr, "lumbera serve: %s belongs to --game; the update server does not take it\n", flag);
            return kUsageError;
        }
    }
    // The signals are taken by sigwait; blocked before a server's threads start, so they inherit that.
    const sigset_t stopSignals = StopSignals();
    // Changes the calling thread's mask, and nothing here restores it, so SIGINT and SIGTERM stay
    // blocked in this thread after the return.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return options.update ? ServeUpdate(options, stopSignals) : ServeGame(options, stopSignals);
}

} // namespace lumbera
