#include "backends/PngJpegImageCodec.h"
#include "integration/ExampleRun.h"
#include "integration/FishingPixels.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"
#include "tools/GameServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace lumbera;
using namespace lumbera::test;
using namespace std::chrono_literals;

// Its own namespace: the example tests share a unity batch, and their pixel helpers share names.
namespace {
namespace fishing_example {
using fishing_pixels::Near;
using fishing_pixels::SeriesFrameFrom;

// A stand-in for the room's scene, found before the package's own so the test follows the windows alone: three
// shots at the first creature through the demo's Net, then back to the lobby.
constexpr const char* kStubRoom = R"(local Net = require("Net/FishingNet")
local Room = {}
function Room.Enter(rep)
    print(string.format("fishing: stub scene in room %d with %d creatures", rep.room_id, #rep.creatures))
    local replies = 0
    Net.onFire = function(fire)
        replies = replies + 1
        print(string.format("fishing: stub shot %d result %d, %d coins", fire.bullet, fire.result, fire.coins))
        if replies == 3 then
            Net.onLeave = function(leave) require("UI/Lobby").Show() end
            Net.Leave()
        end
    end
    for bullet = 1, 3 do Net.Fire(bullet, 90, rep.creatures[1].id) end
end
return Room
)";

// The demo packed into a temporary folder, its data folder pointing it at a server's port with the stub scene.
struct FishingRun {
    PackedExampleCopy package{"fishing"};
    TempDir data;
    TempDir shots;

    explicit FishingRun(uint16_t port) {
        data.Write("Downloads/StreamingAssets/Lua/Net/FishingServer.lua",
                   "return { ip = \"127.0.0.1\", port = \"" + std::to_string(port) + "\" }\n");
        data.Write("Downloads/StreamingAssets/Lua/Fishing/Room.lua", kStubRoom);
    }

    // Headless with the scripted player on the manual clock, every tenth frame kept.
    ProcessResult Run() const {
        return RunProcess(LumberaExe().string(),
                          {"run", package.Path().string(), "--data-dir", data.Path().string(), "--frames", "6000",
                           "--seed", "1", "--screenshot-every", "10", shots.Path().string()},
                          {"FISHING_AUTOPLAY=1"});
    }

    // The first kept frame at or after a frame number; empty when none was drawn.
    PixelImage FrameFrom(int frame) const { return SeriesFrameFrom(shots.Path(), 10, frame); }
};

// The scripted player against the demo game server: a refused empty name, a login, the room list, a room
// entered through its message box, three shots in the stub scene, the lobby again with the coins the server
// last said, then the quit; banners arrive meanwhile. The lobby's frame shows the header, its banner line and the first
// room's row.
TEST(FishingExample, LogsInListsRoomsEntersOneAndComesBackToTheLobby) {
    GameServer server({.broadcastPeriod = 1h, .seed = 1, .bannerPeriod = 1s});
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    const FishingRun run(server.Port());
    ASSERT_EQ(run.package.Pack().status, 0) << run.package.Pack().err;

    const ProcessResult r = run.Run();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    const std::vector<std::string> steps = {
        "connecting to 127.0.0.1:" + std::to_string(server.Port()),
        "connected",
        "login window open",
        "logging in as ''",
        "login refused (result 1)",
        "typed the name Ahai",
        "logging in as 'Ahai'",
        "logged in as Ahai, 1,000 coins",
        "lobby open, 1,000 coins, banner 'Welcome to the reef! Big catches in Coral Reef.'",
        "3 rooms",
        "room 1 Beginner Bay, bet 1, min 0 coins, ",
        "room 2 Coral Reef, bet 10, min 100 coins, ",
        "room 3 Dragon Deep, bet 100, min 1,000 coins, ",
        "asking 'Enter Beginner Bay? Bet 1'",
        "entered Beginner Bay, seat ",
        "stub scene in room 1 with 8 creatures",
    };
    const std::vector<std::string> lines = LinesStartingWith(r.out, "fishing: ");
    size_t at = 0;
    for (const std::string& step : steps) {
        while (at < lines.size() && !lines[at].starts_with(step)) ++at;
        ASSERT_LT(at, lines.size()) << "no step '" << step << "' in order\n" << r.out;
    }

    // Three shots cost a coin each; whatever they caught, the lobby shows the coins of the last reply.
    std::smatch shot;
    std::string last;
    for (const std::string& line : lines)
        if (std::regex_match(line, shot, std::regex("stub shot \\d result \\d, (\\d+) coins"))) last = shot[1];
    ASSERT_FALSE(last.empty()) << r.out;
    std::vector<std::string> lobbyCoins;
    std::smatch open;
    for (const std::string& line : lines)
        if (std::regex_search(line, open, std::regex("^lobby open, ([\\d,]+) coins")))
            lobbyCoins.push_back(std::regex_replace(open[1].str(), std::regex(","), ""));
    ASSERT_EQ(lobbyCoins.size(), 2u) << r.out;
    EXPECT_EQ(lobbyCoins[1], last) << r.out;
    EXPECT_EQ(lines.back(), "done");
    // The server's banners reach every screen.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("fishing: banner \\d+: Lucky catch!"))) << r.out;

    std::smatch listed;
    ASSERT_TRUE(std::regex_search(r.out, listed, std::regex("fishing: rooms listed at frame (\\d+)"))) << r.out;
    if (r.err.find(kUndrawn) != std::string::npos) GTEST_SKIP() << r.err;
    const PixelImage lobby = run.FrameFrom(std::stoi(listed[1]) + 5);
    ASSERT_EQ(lobby.width, kExampleWidth) << "no frame of the lobby";
    EXPECT_TRUE(Near(lobby, 20, 40, {15, 56, 102})) << "the header";
    EXPECT_TRUE(Near(lobby, 20, 320, {230, 115, 31})) << "the header's banner line";
    EXPECT_TRUE(Near(lobby, 620, 470, {26, 71, 122})) << "the first room's row";
    EXPECT_TRUE(Near(lobby, 47, 515, {77, 204, 242})) << "the row's stripe";
    EXPECT_TRUE(Near(lobby, 300, 770, {8, 31, 61})) << "the lobby between two rows";
}

// Without a server to reach, the scripted player says so and the client ends with status 1.
TEST(FishingExample, SaysSoWhenTheServerIsNotThere) {
    uint16_t port = 0;
    {
        GameServer gone({});
        std::string error;
        ASSERT_TRUE(gone.Start(error)) << error;
        port = gone.Port();
        gone.Stop();
    }
    const FishingRun run(port);
    ASSERT_EQ(run.package.Pack().status, 0) << run.package.Pack().err;
    const ProcessResult r = run.Run();
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("fishing: cannot connect to 127.0.0.1:" + std::to_string(port)), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("fishing: login window open"), std::string::npos) << r.out;
}

} // namespace fishing_example
} // namespace
