// The fish scene example run headless: the gun's shots as it prints them and what its frames show.
#include "integration/ExampleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

using namespace lumbera::test;

namespace {

// The example packed into a copy once for all cases.
class FishSceneExample : public ::testing::Test {
protected:
    static void SetUpTestSuite() { package_ = std::make_unique<PackedExampleCopy>("fishscene"); }
    static void TearDownTestSuite() { package_.reset(); }
    void SetUp() override { ASSERT_EQ(package_->Pack().status, 0) << package_->Pack().err; }

    static ExampleRun RunFor(int frames) { return package_->Run(frames); }
    static std::vector<std::string> FishLines(const std::string& out) { return LinesStartingWith(out, "fishscene: "); }

    static inline std::unique_ptr<PackedExampleCopy> package_;
};

// Pixels of a region (rows from the top) that pass a test.
int CountIn(const lumbera::PixelImage& image, int x0, int y0, int x1, int y1,
            const std::function<bool(const std::array<int, 3>&)>& pass) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += pass(RgbAt(image, x, y));
    return n;
}
int CountAll(const lumbera::PixelImage& image, const std::function<bool(const std::array<int, 3>&)>& pass) {
    return CountIn(image, 0, 0, image.width, image.height, pass);
}

bool Water(const std::array<int, 3>& p) { return p[2] > p[0] + 40 && p[2] > 60; }
bool Sand(const std::array<int, 3>& p) { return p[0] > 130 && p[1] > 100 && p[0] > p[2] + 40; }
bool FishOrange(const std::array<int, 3>& p) { return p[0] > 180 && p[1] > 90 && p[1] < 170 && p[2] < 80; }
// The hit tint (1, 0.58, 0.58) over a body: red with little green left.
bool HitRed(const std::array<int, 3>& p) { return p[0] > 150 && p[1] < 0.38 * p[0] && p[2] < 0.25 * p[0]; }
// The bolt's white core and blue glow, brighter blue than anything in the water.
bool Bolt(const std::array<int, 3>& p) { return p[2] >= 250 && p[1] >= 200; }

TEST_F(FishSceneExample, ShotsBounceOffTheEdgesAndFlashTheCreaturesTheyHit) {
    const ExampleRun run = RunFor(490);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(CountOf(run.result.err, "[error]"), 0u) << run.result.err;
    EXPECT_EQ(CountOf(run.result.err, "[warning]"), 0u) << run.result.err;
    const std::vector<std::string> lines = FishLines(run.result.out);
    ASSERT_FALSE(lines.empty()) << run.result.out;
    // The gun stands on the terrain's sampled height at its place.
    EXPECT_EQ(lines.front(), "the gun stands on the seabed at y = -4.27");

    // The events without their places, in order.
    std::vector<std::string> events;
    const std::regex at(R"(^(shot \d+ (bounced|hit Creature \d+|hit Eel)) at \((-?\d+\.\d\d), (-?\d+\.\d\d)\)$)");
    int bounces = 0, hits = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, at)) {
            events.push_back(lines[i]);
            continue;
        }
        events.push_back(m[1]);
        const double x = std::stod(m[3]), y = std::stod(m[4]);
        if (m[2] == "bounced") {
            ++bounces;
            // On a side of the view: 2.81 from the rig, which drifts up to 0.25 and 0.15 from the middle.
            EXPECT_TRUE(std::abs(std::abs(x) - 2.81) <= 0.3 || std::abs(std::abs(y) - 5) <= 0.2) << lines[i];
        } else {
            ++hits;
            ASSERT_LT(i + 1, lines.size());
            // The model eel says what it does itself (below).
            const std::string creature = std::string(m[2]).substr(4);
            if (creature != "Eel") {
                EXPECT_EQ(lines[i + 1], creature + " flashes (1.00, 0.58, 0.58)") << "the hit tint in its block";
            }
        }
    }
    const std::vector<std::string> expected = {
        "shot 1 fired at 20 degrees",
        "shot 1 bounced",
        "shot 1 hit Creature 3",
        "Creature 3 flashes (1.00, 0.58, 0.58)",
        "shot 2 fired at 140 degrees",
        "shot 2 bounced",
        "shot 2 hit Creature 3",
        "Creature 3 flashes (1.00, 0.58, 0.58)",
        "shot 3 fired at 40 degrees",
        "shot 3 bounced",
        "shot 3 hit Creature 2",
        "Creature 2 flashes (1.00, 0.58, 0.58)",
        "shot 4 fired at 165 degrees",
        "shot 4 bounced",
        "shot 4 bounced",
        "shot 4 bounced",
        "shot 4 bounced",
        "shot 4 hit Creature 1",
        "Creature 1 flashes (1.00, 0.58, 0.58)",
        "shot 5 fired at 25 degrees",
        "shot 5 bounced",
        "shot 5 bounced",
        "shot 5 bounced",
        "shot 5 hit Eel",
        "Eel flashes, its skin's _Color to (1.00, 0.35, 0.30) and back in 0.50 s",
        "shot 6 fired at 140 degrees",
        "shot 6 bounced",
        "shot 6 bounced",
        "shot 6 bounced",
        "shot 6 hit Eel",
        "Eel freezes for 1.50 s",
        "6 shots, 13 bounces, 6 hits",
        "Eel thaws",
    };
    EXPECT_EQ(events, expected) << run.result.out;
    EXPECT_EQ(bounces, 13);
    EXPECT_EQ(hits, 6);
}

// Shot 2 hits Creature 3 in frame 87: red from then, for the half-second hold and the half-second fade back.
TEST_F(FishSceneExample, TheFramesShowSeaSeabedCreaturesLightningAndTheHitFlash) {
    struct Case {
        int frames;
        bool flashing;
    } cases[] = {{86, false}, {87, true}, {100, true}, {125, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const ExampleRun run = RunFor(c.frames);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        if (!run.drawn) GTEST_SKIP() << run.result.err;
        const lumbera::PixelImage& image = run.image;
        EXPECT_TRUE(Water(RgbAt(image, 360, 8))) << "the background at the top";
        // The seabed: sand over most of the bottom rows (the gun stands in the middle).
        EXPECT_GT(CountIn(image, 0, 1250, 200, 1280, Sand), 200 * 30 * 6 / 10) << "the terrain at the bottom left";
        EXPECT_GT(CountAll(image, FishOrange), 15000) << "the creatures' bodies";
        EXPECT_GT(CountAll(image, Bolt), 1500) << "the lightning between creatures 1 and 2";
        const int red = CountAll(image, HitRed);
        if (c.flashing)
            EXPECT_GT(red, 6000) << "the hit creature tinted";
        else
            EXPECT_LT(red, 500) << "no creature tinted";
    }
}

// The eel's skin (examples/fishscene/art/make_art.py): its flanks are one green, drawn as it is or through the
// freeze's ice-blue tint; the hit flash's red leaves neither.
bool EelGreen(const std::array<int, 3>& p) {
    return std::abs(p[0] - 80) <= 8 && std::abs(p[1] - 205) <= 8 && std::abs(p[2] - 90) <= 8;
}
bool FrozenEelGreen(const std::array<int, 3>& p) {
    return std::abs(p[0] - 62) <= 8 && std::abs(p[1] - 190) <= 8 && std::abs(p[2] - 90) <= 8;
}

// Where the eel's flank pixels lie in the top rows it swims in, and how its body bends: the mean row of the
// flank in its left and in its right fifth.
struct EelShape {
    int count = 0, left = 0, right = 0;
    double leftRow = 0, rightRow = 0;
};
EelShape EelShapeIn(const lumbera::PixelImage& image, const std::function<bool(const std::array<int, 3>&)>& flank) {
    constexpr int kRows = 300;
    EelShape s;
    s.left = image.width;
    s.right = -1;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < image.width; ++x)
            if (flank(RgbAt(image, x, y))) {
                ++s.count;
                s.left = std::min(s.left, x);
                s.right = std::max(s.right, x);
            }
    if (s.count == 0) return s;
    const int fifth = (s.right - s.left) / 5;
    auto meanRow = [&](int x0, int x1) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < kRows; ++y)
            for (int x = x0; x <= x1; ++x)
                if (flank(RgbAt(image, x, y))) sum += y, ++n;
        return n ? sum / n : 0.0;
    };
    s.leftRow = meanRow(s.left, s.left + fifth);
    s.rightRow = meanRow(s.right - fifth, s.right);
    return s;
}

// The eel is the imported glTF model: its skinned body is drawn bent by its looping "Sway" clip (frames 180 and
// 260, nose to the left: the tail end above it, then below it), flashes red on shot 5's hit (frame 367), and
// from shot 6's hit (frame 431) stands frozen, ice-blue tinted and still, until it thaws (frame 477).
TEST_F(FishSceneExample, TheModelEelIsDrawnBentBySwayingBonesAndFlashesAndFreezes) {
    enum class Look { TailUp, TailDown, Flash, Frozen, Thawed };
    struct Case {
        int frames;
        Look look;
    } cases[] = {{180, Look::TailUp}, {260, Look::TailDown}, {370, Look::Flash},
                 {440, Look::Frozen}, {470, Look::Frozen},   {500, Look::Thawed}};
    std::optional<EelShape> firstFrozen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const ExampleRun run = RunFor(c.frames);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        if (!run.drawn) GTEST_SKIP() << run.result.err;
        const EelShape plain = EelShapeIn(run.image, EelGreen);
        const EelShape iced = EelShapeIn(run.image, FrozenEelGreen);
        if (c.look == Look::Flash) {
            EXPECT_LT(plain.count + iced.count, 100) << "the flanks turned red";
            continue;
        }
        if (c.look == Look::Frozen) {
            EXPECT_LT(plain.count, 100) << "no flank left untinted";
            ASSERT_GT(iced.count, 1500) << "the flanks tinted ice blue";
            // It neither sways nor swims while frozen: the second frozen frame shows its body as the first did
            // (moved on the screen only by the drifting camera rig).
            if (!firstFrozen) {
                firstFrozen = iced;
                continue;
            }
            EXPECT_NEAR(iced.right - iced.left, firstFrozen->right - firstFrozen->left, 1);
            EXPECT_NEAR(iced.count, firstFrozen->count, firstFrozen->count / 20)
                << "the same area, give or take its edges";
            EXPECT_NEAR(iced.rightRow - iced.leftRow, firstFrozen->rightRow - firstFrozen->leftRow, 1.0);
            continue;
        }
        EXPECT_LT(iced.count, 100) << "not frozen";
        ASSERT_GT(plain.count, 1500) << "the eel's flanks drawn";
        EXPECT_GT(plain.right - plain.left, 250) << "about 2.6 units long at 128 pixels a unit";
        const double tailBelowNose = plain.rightRow - plain.leftRow;
        if (c.look == Look::TailUp) {
            EXPECT_LT(tailBelowNose, -20) << "bent one way";
        } else if (c.look == Look::TailDown) {
            EXPECT_GT(tailBelowNose, 20) << "bent the other way";
        }
    }
}

// The committed model is what its script writes, so an edit to one is not lost on the next run of the other.
TEST(FishSceneModel, TheCommittedEelIsWhatMakeModelWrites) {
    const std::filesystem::path python = "/usr/bin/python3";
    if (!std::filesystem::exists(python)) GTEST_SKIP() << "no " << python;
    TempDir out;
    const ProcessResult run = RunProcess(
        python.string(), {(SourceDir() / "examples/fishscene/art/make_model.py").string(), out.Path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"Eel.gltf", "Eel.bin"}) {
        SCOPED_TRACE(name);
        const auto written = lumbera::ReadWholeFile(out.Path() / name);
        const auto committed = lumbera::ReadWholeFile(SourceDir() / "examples/fishscene/content/Eel" / name);
        ASSERT_TRUE(written && committed);
        EXPECT_TRUE(*written == *committed) << "run python3 examples/fishscene/art/make_model.py and commit its output";
    }
}

} // namespace
