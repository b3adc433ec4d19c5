// The fishing demo's room scene run alone (FISHING_SCENE_ONLY=1): the scene's own stand-in server answers each
// FireReq by a fixed rule (a fire costs 1 coin; every second hit on a live creature catches it and pays 1 x its
// kind's multiplier, and a new creature is spawned), and the scripted player fires at creatures, then leaves.
#include "integration/ExampleRun.h"
#include "integration/FishingPixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace lumbera::test;

// Its own namespace: the example tests share a unity batch, and their pixel helpers share names.
namespace {
namespace fishing_scene {
using lumbera::test::fishing_pixels::CoinYellow;
using lumbera::test::fishing_pixels::CountIn;
using lumbera::test::fishing_pixels::FishOrange;
using lumbera::test::fishing_pixels::GunGrey;
using lumbera::test::fishing_pixels::Water;

const std::vector<std::string> kSceneOnly = {"FISHING_SCENE_ONLY=1", "FISHING_AUTOPLAY=1", "SDL_AUDIODRIVER=dummy"};

void WriteIfMissing(const std::filesystem::path& file, const std::string& text) {
    if (std::filesystem::exists(file)) return;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The demo packed into a copy once for all cases, whose Main starts the scene alone (the package's own Main
// would log in to a server first).
class FishingScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        package_ = std::make_unique<PackedExampleCopy>("fishing");
        const auto& root = package_->Path();
        std::filesystem::create_directories(root / "Resources" / "Lua");
        std::ofstream(root / "Resources" / "Lua" / "Main.lua")
            << "function Main() if os.getenv(\"FISHING_SCENE_ONLY\") == \"1\" then "
               "require(\"Fishing/SceneOnly\").Start() end end\n";
        WriteIfMissing(root / "config.json", R"({"appVersion": "1.0", "crashReport": {"appId": "a1b2c3d4e5",
                                                 "appKey": "00000000-0000-4000-8000-000000000000"}})");
    }
    static void TearDownTestSuite() { package_.reset(); }
    void SetUp() override { ASSERT_EQ(package_->Pack().status, 0) << package_->Pack().err; }

    static ExampleRun RunFor(int frames) { return package_->Run(frames, kSceneOnly); }

    static inline std::unique_ptr<PackedExampleCopy> package_;
};

TEST_F(FishingScene, ShotsReachTheServerAndTheCoinsShownAreItsCoins) {
    // The player fires for 20 s and leaves in frame 601.
    const ExampleRun run = RunFor(640);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(CountOf(run.result.err, "[error]"), 0u) << run.result.err;
    EXPECT_EQ(CountOf(run.result.err, "[warning]"), 0u) << run.result.err;
    const std::vector<std::string> lines = LinesStartingWith(run.result.out, "fishing: ");
    ASSERT_GT(lines.size(), 9u) << run.result.out;

    // The room's eight creatures come first, as the fixed EnterRoomRep names them.
    const std::regex spawn(R"(^creature (\d+) \(kind (\d)\) swims in on path (\d)$)");
    std::map<int, int> kinds;
    for (int i = 0; i < 8; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, spawn)) << lines[i];
        EXPECT_EQ(std::stoi(m[1]), i + 1);
        EXPECT_EQ(std::stoi(m[3]), i) << "path from the rep";
        kinds[i + 1] = std::stoi(m[2]);
    }
    EXPECT_EQ(lines[8], "room 1 scene, seat 1, 8 creatures, 1000 coins");

    // Every shot ends in one request (a hit names its creature, or a miss) and its answer: the coins printed
    // are the stand-in's, which takes 1 a fire and pays the kind's multiplier for a catch.
    const std::regex fired(R"(^shot (\d+) fired at (\d+) degrees$)");
    const std::regex hit(R"(^shot (\d+) hit creature (\d+) \(kind (\d)\)$)");
    const std::regex missed(R"(^shot (\d+) missed(, (\d+) coins)?$)");
    const std::regex caught(R"(^shot (\d+) caught creature (\d+), \+(\d+), (\d+) coins$)");
    const std::regex removed(R"(^creature (\d+) removed$)");
    const std::array<int, 6> multiplier = {0, 2, 3, 5, 8, 20};
    long coins = 1000;
    int shots = 0, hits = 0, catches = 0, lightning = 0, dragon = 0;
    std::map<int, int> hitTarget;
    std::vector<int> caughtIds, removedIds;
    for (size_t i = 8; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::smatch m;
        if (std::regex_match(line, m, spawn)) {
            kinds[std::stoi(m[1])] = std::stoi(m[2]);
        } else if (std::regex_match(line, m, fired)) {
            ++shots;
            EXPECT_EQ(std::stoi(m[1]), shots) << "shots are numbered in order";
            const int angle = std::stoi(m[2]);
            EXPECT_TRUE(angle >= 10 && angle <= 170) << line;
        } else if (std::regex_match(line, m, hit)) {
            ++hits;
            hitTarget[std::stoi(m[1])] = std::stoi(m[2]);
        } else if (std::regex_match(line, m, caught)) {
            ++catches;
            const int id = std::stoi(m[2]);
            EXPECT_EQ(hitTarget[std::stoi(m[1])], id) << "the creature the shot was sent for: " << line;
            EXPECT_EQ(std::stoi(m[3]), multiplier.at(kinds.at(id))) << line;
            coins += std::stoi(m[3]) - 1;
            EXPECT_EQ(std::stol(m[4]), coins) << line;
            caughtIds.push_back(id);
        } else if (std::regex_match(line, m, missed) && m[2].matched) {
            coins -= 1;
            EXPECT_EQ(std::stol(m[3]), coins) << line;
        } else if (std::regex_match(line, m, removed)) {
            removedIds.push_back(std::stoi(m[1]));
        } else if (line.starts_with("lightning between creature ")) {
            ++lightning;
        } else if (line == "the dragon flies across") {
            ++dragon;
        }
    }
    EXPECT_GE(shots, 18) << "about one a second for 20 s";
    EXPECT_LE(shots, 21);
    EXPECT_GE(hits, 10);
    EXPECT_GE(catches, 5);
    EXPECT_EQ(catches, hits / 2) << "every second hit catches";
    EXPECT_EQ(kinds.size(), 8u + catches) << "each catch is replaced by a spawned creature";
    // Every caught creature but one caught in the last second has played its death and is gone.
    EXPECT_GE(removedIds.size() + 1, caughtIds.size());
    for (size_t i = 0; i < removedIds.size(); ++i) EXPECT_EQ(removedIds[i], caughtIds[i]);
    EXPECT_GE(lightning, 4) << "a chain every 4 s";
    EXPECT_GE(dragon, 2) << "a pass every 12 s";

    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    const std::vector<std::string> leaving = {"autoplay clicks leave", "leaving the room",
                                              "left the room, " + std::to_string(coins) + " coins",
                                              "back in the lobby"};
    EXPECT_EQ(tail, leaving) << run.result.out;
}

// The hit tint (1, 0.58, 0.58) over a body of any kind: red with little green and blue left.
bool HitRed(const std::array<int, 3>& p) { return p[0] > 140 && p[1] < 0.45 * p[0] && p[2] < 0.2 * p[0]; }
// Shot 2 catches creature 8 in frame 58: from then its body is tinted red (the hud's red button is above row 110).
TEST_F(FishingScene, TheFramesShowTheSeaCreaturesGunCoinsAndTheCatchFlash) {
    const ExampleRun before = RunFor(57);
    const ExampleRun after = RunFor(60);
    for (const ExampleRun* run : {&before, &after}) {
        ASSERT_EQ(run->result.status, 0) << run->result.err;
        if (!run->drawn) GTEST_SKIP() << run->result.err;
        const lumbera::PixelImage& image = run->image;
        EXPECT_GT(CountIn(image, 0, 0, image.width, image.height, Water), 300000) << "the sea";
        EXPECT_GT(CountIn(image, 0, 0, image.width, image.height, FishOrange), 20000) << "the creatures";
        EXPECT_GT(CountIn(image, 270, 1140, 390, 1215, GunGrey), 1000) << "the gun at the bottom";
        EXPECT_GT(CountIn(image, 24, 24, 444, 94, CoinYellow), 800) << "the coin counter";
    }
    ASSERT_NE(after.result.out.find("fishing: shot 2 caught creature 8"), std::string::npos) << after.result.out;
    const int redBefore = CountIn(before.image, 0, 110, 720, 1280, HitRed);
    const int redAfter = CountIn(after.image, 0, 110, 720, 1280, HitRed);
    EXPECT_GT(redAfter, redBefore + 4000) << "the caught creature flashes red";
}

} // namespace fishing_scene
} // namespace
