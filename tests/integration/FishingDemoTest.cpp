// The whole fishing demo headless, as scripts/run-demo.sh runs it but on the paced manual clock: version 2
// published by scripts/publish-fishing-update.sh and served by an update server, the demo game server, a data
// folder that knows version 1's files, and the scripted player.
#include "integration/ExampleRun.h"
#include "integration/FishingPixels.h"
#include "support/LoopbackPort.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"
#include "tools/GameServer.h"
#include "tools/UpdateServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace lumbera;
using namespace lumbera::test;
using namespace std::chrono_literals;

// Its own namespace: the example tests share a unity batch, and their helpers share names.
namespace {
namespace fishing_demo {
using fishing_pixels::CoinYellow;
using fishing_pixels::CountIn;
using fishing_pixels::FishOrange;
using fishing_pixels::GunGrey;
using fishing_pixels::Near;
using fishing_pixels::SeriesFrameFrom;
using fishing_pixels::Water;

constexpr int kShotEvery = 10;

std::set<std::string> LinesOf(const std::filesystem::path& file) {
    std::set<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.insert(line);
    return lines;
}

// Log lines from the servers' threads.
class Lines {
public:
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> Matching(const std::regex& pattern) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> found;
        for (const std::string& line : lines_)
            if (std::regex_search(line, pattern)) found.push_back(line);
        return found;
    }
    std::string All() const {
        std::lock_guard lock(mutex_);
        return std::accumulate(lines_.begin(), lines_.end(), std::string(),
                               [](std::string all, const std::string& l) { return all + l + "\n"; });
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// "1,007" -> 1007.
long Coins(const std::string& text) { return std::stol(std::regex_replace(text, std::regex(","), "")); }

// The package (version 1), the published version 2, both servers and a data folder of a client installed with
// version 1 pointing at the game server.
struct Demo {
    PackedExampleCopy package{"fishing"};
    TempDir release;
    TempDir data;
    TempDir shots;
    TempDir logs;
    Lines updateLog;
    Lines gameLog;
    std::unique_ptr<UpdateServer> update;
    std::unique_ptr<GameServer> game;
    ProcessResult published;

    Demo() {
        published = RunProcess("/bin/bash", {(SourceDir() / "scripts" / "publish-fishing-update.sh").string(),
                                             release.Path().string(), LumberaExe().string()});
        update =
            std::make_unique<UpdateServer>(UpdateServerOptions{(release.Path() / "server").string(), "127.0.0.1", 0},
                                           [this](const std::string& line) { updateLog.Add(line); });
        game = std::make_unique<GameServer>(GameServerOptions{.broadcastPeriod = 1h, .seed = 1, .bannerPeriod = 3s},
                                            [this](const LogEntry& e) { gameLog.Add(e.text); });
    }

    void Start() {
        std::filesystem::create_directories(data.Path() / "Downloads/StreamingAssets");
        std::filesystem::copy_file(release.Path() / "installed-md5files.txt",
                                   data.Path() / "Downloads/StreamingAssets/md5files.txt");
        std::string error;
        ASSERT_TRUE(update->Start(error)) << error;
        ASSERT_TRUE(game->Start(error)) << error;
        data.Write("Downloads/StreamingAssets/Lua/Net/FishingServer.lua",
                   "return { ip = \"127.0.0.1\", port = \"" + std::to_string(game->Port()) + "\" }\n");
    }

    // On the manual clock at 30 frames a second, paced so the servers' replies and the connect get real time.
    ProcessResult Run(const std::string& name, const std::vector<std::string>& flags,
                      const std::vector<std::string>& env) const {
        std::vector<std::string> args = {"run",        package.Path().string(),
                                         "--data-dir", data.Path().string(),
                                         "--fixed-dt", "0.033333",
                                         "--paced",    "--seed",
                                         "1",          "--confirm-questions",
                                         "--log-file", (logs.Path() / (name + ".log")).string()};
        args.insert(args.end(), flags.begin(), flags.end());
        std::vector<std::string> all = env;
        all.push_back("LUMBERA_UPDATE_URL=" + update->Url());
        all.push_back("SDL_AUDIODRIVER=dummy");
        return RunProcess(LumberaExe().string(), args, all);
    }

    // The paths below the download folder that a run's log says it downloaded (one target-path line each).
    std::set<std::string> Downloaded(const std::string& name) const {
        const std::string target = "] " + (data.Path() / "Downloads/StreamingAssets/").string();
        std::set<std::string> paths;
        std::ifstream in(logs.Path() / (name + ".log"));
        for (std::string line; std::getline(in, line);)
            if (const size_t at = line.find(target); at != std::string::npos)
                paths.insert(line.substr(at + target.size()));
        return paths;
    }
};

// The update brings version 2 (a new lobby banner, a new look of kind 5) by downloading exactly the two files
// that changed; the player logs in, enters a room, catches, leaves with the coins the server says; the frames
// show the lobby and the scene; a second start downloads nothing; both servers are gone afterwards.
TEST(FishingDemo, UpdatesToVersionTwoLogsInPlaysARoomAndQuits) {
    Demo demo;
    ASSERT_EQ(demo.package.Pack().status, 0) << demo.package.Pack().err;
    ASSERT_EQ(demo.published.status, 0) << demo.published.out << demo.published.err;
    const std::set<std::string> changed = LinesOf(demo.release.Path() / "changed.txt");
    EXPECT_EQ(changed, (std::set<std::string>{"Lua/Fishing/CreatureKinds.lua", "ui/lobby"}))
        << "unchanged bundles and scripts keep their digests from one version to the next";
    demo.Start();
    if (HasFatalFailure()) return;
    const uint16_t updatePort = demo.update->Port(), gamePort = demo.game->Port();

    const ProcessResult r = demo.Run(
        "first", {"--frames", "6000", "--screenshot-every", std::to_string(kShotEvery), demo.shots.Path().string()},
        {"FISHING_AUTOPLAY=1"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // The hot update: the client fetched the two changed files and nothing else, and the server sent them.
    EXPECT_EQ(demo.Downloaded("first"), changed);
    std::set<std::string> served;
    std::smatch get;
    for (const std::string& line : demo.updateLog.Matching(std::regex("GET /Android/StreamingAssets/")))
        if (std::regex_search(line, get, std::regex("GET /Android/StreamingAssets/(\\S+)\\.zip 200")))
            served.insert(get[1]);
    EXPECT_EQ(served, (std::set<std::string>{"Lua/Fishing/CreatureKinds", "ui/lobby"})) << demo.updateLog.All();

    const std::vector<std::string> steps = {
        "checking for updates at " + demo.update->Url(),
        "connected",
        "logged in as Ahai, 1,000 coins",
        "lobby open, 1,000 coins, banner 'Version 2 is here: golden lanternfish in every room!'",
        "3 rooms",
        "entered Beginner Bay, seat ",
        "creature kinds: minnow, sunfish, bluefin, lilac ray, golden lanternfish",
        "autoplay clicks leave",
        "left the room, ",
        "done",
    };
    const std::vector<std::string> lines = LinesStartingWith(r.out, "fishing: ");
    size_t at = 0;
    for (const std::string& step : steps) {
        while (at < lines.size() && !lines[at].starts_with(step)) ++at;
        ASSERT_LT(at, lines.size()) << "no step '" << step << "' in order\n" << r.out;
    }
    for (const char* figure : {"figure: update ", "figure: login round trip ", "figure: fish scene, "})
        EXPECT_NE(r.out.find(figure), std::string::npos) << figure << "\n" << r.out;

    // The catches and the coins: what the client showed is what the server decided.
    const std::regex caught(R"(^shot \d+ caught creature (\d+), \+(\d+), (\d+) coins$)");
    std::vector<std::string> clientCatches;
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_match(line, m, caught)) clientCatches.push_back(m[1].str() + " for " + m[2].str());
    ASSERT_GE(clientCatches.size(), 1u) << "at least one shot catches\n" << r.out;
    std::vector<std::string> serverCatches;
    for (const std::string& line : demo.gameLog.Matching(std::regex("caught creature")))
        if (std::regex_search(line, m, std::regex(R"(caught creature (\d+) in room 1 for (\d+);)")))
            serverCatches.push_back(m[1].str() + " for " + m[2].str());
    EXPECT_EQ(clientCatches, serverCatches) << demo.gameLog.All();
    std::smatch left;
    ASSERT_TRUE(std::regex_search(r.out, left, std::regex("fishing: left the room, ([\\d,]+) coins"))) << r.out;
    const std::vector<std::string> serverLeft = demo.gameLog.Matching(std::regex("left its room with"));
    ASSERT_EQ(serverLeft.size(), 1u) << demo.gameLog.All();
    EXPECT_NE(serverLeft[0].find("left its room with " + std::to_string(Coins(left[1])) + " coins"), std::string::npos)
        << serverLeft[0] << " / " << left[0];
    std::smatch lobbyAgain;
    ASSERT_TRUE(
        std::regex_search(r.out, lobbyAgain, std::regex("fishing: lobby open, ([\\d,]+) coins, banner 'Version 2")));

    // The frames: the lobby after its room list arrived, and the scene a second before the lobby came back.
    std::vector<int> listed;
    for (const std::string& line : lines)
        if (std::regex_match(line, m, std::regex(R"(^rooms listed at frame (\d+)$)")))
            listed.push_back(std::stoi(m[1]));
    ASSERT_EQ(listed.size(), 2u) << r.out;
    if (r.err.find(kUndrawn) == std::string::npos) {
        const PixelImage lobby = SeriesFrameFrom(demo.shots.Path(), kShotEvery, listed[0] + 5);
        ASSERT_EQ(lobby.width, kExampleWidth) << "no frame of the lobby";
        EXPECT_TRUE(Near(lobby, 20, 40, {15, 56, 102})) << "the lobby's header";
        EXPECT_TRUE(Near(lobby, 620, 470, {26, 71, 122})) << "the first room's row";
        EXPECT_TRUE(Near(lobby, 47, 515, {77, 204, 242})) << "the row's stripe";
        const PixelImage scene = SeriesFrameFrom(demo.shots.Path(), kShotEvery, listed[1] - 30);
        ASSERT_EQ(scene.width, kExampleWidth) << "no frame of the scene";
        EXPECT_GT(CountIn(scene, 0, 0, scene.width, scene.height, Water), 300000) << "the sea";
        EXPECT_GT(CountIn(scene, 0, 0, scene.width, scene.height, FishOrange), 10000) << "the creatures";
        EXPECT_GT(CountIn(scene, 270, 1140, 390, 1215, GunGrey), 1000) << "the gun at the bottom";
        EXPECT_GT(CountIn(scene, 24, 24, 444, 94, CoinYellow), 800) << "the coin counter";
    }

    // Up to date: a second start downloads nothing and starts the game, which connects again.
    const ProcessResult again = demo.Run("second", {"--frames", "120"}, {});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_TRUE(demo.Downloaded("second").empty());
    EXPECT_NE(again.out.find("fishing: connected"), std::string::npos) << again.out;

    demo.game->Stop();
    demo.update->Stop();
    EXPECT_FALSE(AcceptsConnections(updatePort)) << "the update server is gone";
    EXPECT_FALSE(AcceptsConnections(gamePort)) << "the game server is gone";
}

} // namespace fishing_demo
} // namespace
