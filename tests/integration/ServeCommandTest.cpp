/*
 * Runs the built executable's serve command as a separate process and checks it from outside,
 * through its output text, its exit status and real network connections. The long-running cases
 * follow one path: start the process on a port the system picks, wait for the first output line,
 * cut the address out of it, talk to the server, then send a signal and check the exit. The
 * WebSocket cases hand their events to a queue, which the test drains itself until what it needs
 * has arrived or the wait gives up. Bad command lines and the help text need no connection, so
 * there the process simply runs to its end.
 */
#include "backends/BeastWebSockets.h"
#include "engine/core/MainThreadQueue.h"
#include "integration/RunOutput.h"
#include "net/PacketMessage.h"
#include "support/BackgroundProcess.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"
#include "tools/FishingProtocol.h"
#include "tools/GameServerCommands.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>

#include <map>

using namespace lumbera;
using namespace lumbera::test;
using namespace std::chrono_literals;

namespace {

// Applies to each wait separately, so one test may take several times this long before it fails.
constexpr auto kWaitLimit = 10s;
constexpr char kListening[] = "lumbera serve: game server on ";

// The command starts, says where it listens, answers a login over a real connection and stops on SIGTERM.
TEST(ServeCommand, ServesUntilSigterm) {
    // Declared before the process, so the folder is removed only after the process object is gone.
    TempDir output;
    BackgroundProcess serve(LumberaExe().string(), {"serve", "--game", "--port", "0"}, output.Path());
    ASSERT_TRUE(serve.Started());
    // Waiting for the newline matters: reading earlier could catch half a line, with the port
    // number cut short.
    ASSERT_TRUE(serve.WaitForOutput("\n", kWaitLimit)) << serve.Err();
    const std::string line = FirstLine(serve.Out());
    // This must hold before the prefix is cut off, because substr throws when the line is shorter
    // than the prefix.
    ASSERT_TRUE(line.starts_with(std::string(kListening) + "ws://127.0.0.1:")) << line;
    const std::string url = line.substr(std::string(kListening).size());

    // Both live outside the block because the callbacks below hold references to them; the client
    // and the factory are destroyed first, and the events are still read afterwards.
    MainThreadQueue queue;
    std::vector<WebSocketEvent> events;
    {
        BeastWebSockets factory([&](std::function<void()> e) { queue.Post(std::move(e), "websocket event"); });
        auto client = factory.CreateClient();
        client->SetEventHandler([&](const WebSocketEvent& e) { events.push_back(e); });
        client->Connect(url);
        // Sent straight after Connect, before any Open event has been drained, so this also relies
        // on the client keeping the message until the connection is up.
        client->SendBinary(PacketMessage::Encode(game_cmd::kLogin, std::vector<uint8_t>{'m', 'e'}));
        const auto deadline = MainThreadQueue::Clock::now() + kWaitLimit;
        // Ends on the first event that is not Open, whatever its kind, so an error or a close
        // stops the loop at once instead of using up the time limit.
        while (std::none_of(events.begin(), events.end(),
                            [](const auto& e) { return e.kind != WebSocketEvent::Kind::Open; }) &&
               queue.WaitUntil(deadline))
            queue.Drain([](std::string_view, std::string_view) {});
    }
    // Open and one reply are expected. The check has to stop the test on failure, since events[1]
    // is read next.
    ASSERT_EQ(events.size(), 2u) << (events.empty() ? "nothing" : events.back().data);
    EXPECT_EQ(events[1].kind, WebSocketEvent::Kind::Binary);
    // The length is given because the text contains zero bytes; without it the string would end
    // after two bytes.
    EXPECT_EQ(events[1].data, std::string("\x12\x27\0\0\0\0\0\0\x01\0\0\0", 12));

    ASSERT_EQ(kill(serve.Pid(), SIGTERM), 0);
    // Wait gives no status if the process is still running at the limit, and that does not equal
    // 0, so a server that ignores the signal fails here. The log is read after the exit, when it
    // is complete.
    EXPECT_EQ(serve.Wait(kWaitLimit), 0) << serve.Err();
    EXPECT_NE(serve.Err().find("lumbera serve: stopping on SIGTERM"), std::string::npos) << serve.Err();
    EXPECT_NE(serve.Err().find("lumbera serve: login of 'me' from 127.0.0.1:"), std::string::npos) << serve.Err();
}

// --seed and --banner-every reach the fishing rooms: the creatures are the seed's, and banners come.
TEST(ServeCommand, TheFishingFlagsReachTheServer) {
    TempDir output;
    BackgroundProcess serve(LumberaExe().string(),
                            {"serve", "--game", "--port", "0", "--seed", "9", "--banner-every", "0.05"}, output.Path());
    ASSERT_TRUE(serve.Started());
    ASSERT_TRUE(serve.WaitForOutput("\n", kWaitLimit)) << serve.Err();
    const std::string url = FirstLine(serve.Out()).substr(std::string(kListening).size());

    const FishingProtocol protocol;
    MainThreadQueue queue;
    std::map<int32_t, std::string> latest; // payload of the last packet of each id
    {
        BeastWebSockets factory([&](std::function<void()> e) { queue.Post(std::move(e), "websocket event"); });
        auto client = factory.CreateClient();
        client->SetEventHandler([&](const WebSocketEvent& e) {
            // The first four bytes are the id, low byte first: 12 27 00 00 in hex gives 18 + 39 *
            // 256 = 10002. Each char goes through uint8_t because a signed char of 0x80 or more
            // would otherwise set all the higher bits. Shorter messages are ignored.
            if (e.kind == WebSocketEvent::Kind::Binary && e.data.size() >= 4)
                latest[int32_t(uint8_t(e.data[0]) | uint8_t(e.data[1]) << 8 | uint8_t(e.data[2]) << 16 |
                               uint32_t(uint8_t(e.data[3])) << 24)] = e.data.substr(4);
        });
        client->Connect(url);
        const auto send = [&](int32_t cmd, const std::string& payload) {
            client->SendBinary(PacketMessage::Encode(cmd, std::vector<uint8_t>(payload.begin(), payload.end())));
        };
        send(game_cmd::kFishingLogin, std::string("\x0a\x02me", 4));
        send(game_cmd::kFishingEnter, std::string("\x08\x01", 2));
        const auto deadline = MainThreadQueue::Clock::now() + kWaitLimit;
        // Waits for both packets in either order; later banners just replace the stored one.
        while (!(latest.contains(game_cmd::kFishingEnterReply) && latest.contains(game_cmd::kFishingBanner)) &&
               queue.WaitUntil(deadline))
            queue.Drain([](std::string_view, std::string_view) {});
    }
    ASSERT_TRUE(latest.contains(game_cmd::kFishingBanner)) << serve.Err();
    // The expected creatures are generated here in the test process, so the 9 must stay equal to
    // the --seed value passed above.
    const FishingEnter want{0, 1, 0, 1000, FishingRooms(9).Creatures(1)};
    // If the reply never came, operator[] inserts an empty string, and the comparison fails
    // instead of crashing.
    EXPECT_EQ(latest[game_cmd::kFishingEnterReply], protocol.EnterRoomRep(want));
    ASSERT_EQ(kill(serve.Pid(), SIGTERM), 0);
    EXPECT_EQ(serve.Wait(kWaitLimit), 0) << serve.Err();
}

// Each command line must end by itself with its status and message. Status 2 marks wrong usage,
// status 1 a well-formed command whose folder or key file cannot be used.
TEST(ServeCommand, BadFlagsAndFilesEndClearly) {
    TempDir dir;
    const std::string junk = dir.Write("junk.pem", "junk\n").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        // Only the start of the first error line, so a case can leave out an ending that varies,
        // as the TLS one does.
        std::string line;
    };
    const Case cases[] = {
        {{"serve"},
         2,
         "lumbera serve: say what to serve: --game (the demo game server) or --update DIR (an update folder)"},
        {{"serve", "--game", "--port", "70000"}, 2, "--port: '70000' is not a port from 0 to 65535"},
        {{"serve", "--game", "--port", "-1"}, 2, "--port: '-1' is not a port from 0 to 65535"},
        {{"serve", "--game", "--host", "localhost"}, 2, "--host: 'localhost' is not an IPv4 or IPv6 address"},
        {{"serve", "--game", "--drop-after", "0"}, 2, "--drop-after: '0' must be a finite number above 0"},
        {{"serve", "--game", "--broadcast-every", "x"}, 2, "--broadcast-every: 'x' is not a number"},
        {{"serve", "--game", "--banner-every", "-2"}, 2, "--banner-every: '-2' must be a finite number above 0"},
        {{"serve", "--game", "--seed", "x"}, 2, "--seed: 'x' is not a whole number"},
        {{"serve", "--game", "--seed", "-1"}, 2, "--seed: '-1'"},
        {{"serve", "--update", dir.Path().string(), "--seed", "3"},
         2,
         "lumbera serve: --seed belongs to --game; the update server does not take it"},
        {{"serve", "--game", "--update", dir.Path().string()},
         2,
         "lumbera serve: say what to serve: --game (the demo game server) or --update DIR (an update folder)"},
        {{"serve", "--update", dir.Path().string(), "--refuse"},
         2,
         "lumbera serve: --refuse belongs to --game; the update server does not take it"},
        {{"serve", "--update", (dir.Path() / "nope").string(), "--port", "0"},
         1,
         "lumbera serve: cannot serve '" + (dir.Path() / "nope").string() + "': No such file or directory"},
        {{"serve", "--game", "--port", "0", "--tls", junk, junk},
         1,
         "lumbera serve: cannot load the TLS private key '" + junk + "': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = RunProcess(LumberaExe().string(), c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(FirstLine(r.err).starts_with(c.line)) << r.err;
        // Errors must stay off standard output, where the other tests look for the listening
        // address.
        EXPECT_EQ(r.out, "");
    }
    // Only one file after --tls is a usage error too.
    EXPECT_EQ(RunProcess(LumberaExe().string(), {"serve", "--game", "--tls", junk}).status, 2);
}

// The update server says where it listens, serves the folder and stops on SIGINT, logging each request.
TEST(ServeCommand, ServesAnUpdateFolderUntilSigint) {
    // Two folders, so the process's own output does not land among the served files.
    TempDir folder, output;
    folder.Write("Android/md5files.txt", "1.05\n");
    BackgroundProcess serve(LumberaExe().string(), {"serve", "--update", folder.Path().string(), "--port", "0"},
                            output.Path());
    ASSERT_TRUE(serve.Started());
    ASSERT_TRUE(serve.WaitForOutput("\n", kWaitLimit)) << serve.Err();
    const std::string line = FirstLine(serve.Out());
    const std::string prefix = "Serving " + folder.Path().string() + " on http://127.0.0.1:";
    ASSERT_TRUE(line.starts_with(prefix) && line.ends_with("/")) << line;
    // stoi stops at the closing slash, so "8080/" gives 8080.
    const int port = std::stoi(line.substr(prefix.size()));

    httplib::Client client("127.0.0.1", port);
    auto r = client.Get("/Android/md5files.txt");
    // A failed request holds no response, so this must stop the test before r is dereferenced.
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "1.05\n");

    ASSERT_EQ(kill(serve.Pid(), SIGINT), 0);
    EXPECT_EQ(serve.Wait(kWaitLimit), 0) << serve.Err();
    // The newline right after 200 pins the status to the end of the log line.
    EXPECT_NE(serve.Err().find(" GET /Android/md5files.txt 200\n"), std::string::npos) << serve.Err();
    EXPECT_NE(serve.Err().find("lumbera serve: stopping on SIGINT"), std::string::npos) << serve.Err();
}

// Checks only that each text occurs somewhere in the help, not its order or description; a new
// flag or id is not covered until it is added to the list.
TEST(ServeCommand, HelpListsTheFlagsAndCommandIds) {
    auto r = RunProcess(LumberaExe().string(), {"serve", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* text :
         {"--game", "--update",       "--port", "--host", "--tls", "--refuse", "--drop-after", "--broadcast-every",
          "10001",  "30005",          "90001",  "90010",  "99001", "99002",    "99003",        "99004",
          "--seed", "--banner-every", "21001",  "21003",  "21005", "21007",    "21009",        "21011",
          "21020"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

} // namespace
