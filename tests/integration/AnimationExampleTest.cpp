// The animation example's creature scene run headless: what it prints and what its frames show.
#include "integration/ExampleRun.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace lumbera::test;

namespace {

// The example packed into a copy once for all cases.
class AnimationExample : public ::testing::Test {
protected:
    // Packing runs the program as a child process, so it happens once and the cases share the
    // result, while RunExample gives each run its own data folder.
    static void SetUpTestSuite() { package_ = std::make_unique<PackedExampleCopy>("animation"); }
    static void TearDownTestSuite() { package_.reset(); }
    // A failed pack ends each case here, with the packer's error text, before the case's body
    // runs.
    void SetUp() override { ASSERT_EQ(package_->Pack().status, 0) << package_->Pack().err; }

    static ExampleRun RunFor(int frames, const std::vector<std::string>& env = {}) {
        return package_->Run(frames, env);
    }
    static std::vector<std::string> CreatureLines(const std::string& out) {
        return LinesStartingWith(out, "creature: ");
    }

    static inline std::unique_ptr<PackedExampleCopy> package_;
};

// The body's pale belly: below its middle while it swims, above it once it lies belly up.
bool Pale(const std::array<int, 3>& p) { return p[0] > 240 && p[1] > 190 && p[2] > 120; }
bool Orange(const std::array<int, 3>& p) { return p[0] > 220 && p[1] > 100 && p[1] < 170 && p[2] < 80; }

// The 180 frames of 0.033333 s cover about 6 s. The printed states are compared as a whole list,
// so a missing, extra or swapped line fails.
TEST_F(AnimationExample, TheCreatureActsIsHurtAndDiesBellyUp) {
    const ExampleRun run = RunFor(180);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(CountOf(run.result.err, "[error]"), 0u) << run.result.err;
    const std::vector<std::string> expected = {
        "clips action1,action2,die,hurt1,idle,leave",
        "state idle",
        "action1 through the entity",
        "state action1",
        "state idle",
        "setHurt -> hurt1 clip",
        "state hurt1",
        "state idle",
        "setHurt -> colour flash",
        "setDie",
        "state die",
    };
    EXPECT_EQ(CreatureLines(run.result.out), expected) << run.result.out;
    // The skip comes after the text checks, so those still count where no frame could be drawn.
    if (!run.drawn) GTEST_SKIP() << run.result.err;
    // Rows count from the top: pale at 608 and orange at 680 is the reverse of the upright body,
    // which is pale at 680.
    EXPECT_TRUE(Pale(RgbAt(run.image, 230, 608))) << "belly up";
    EXPECT_TRUE(Orange(RgbAt(run.image, 230, 680)));
    EXPECT_FALSE(Orange(RgbAt(run.image, 500, 640))) << "nothing in the right half";
}

// With the figure scene drawing from the same seeded generator, the second hurt (3.2 s) is the flash.
TEST_F(AnimationExample, TheFlashTintsTheBodyAndIdleShowsItUpright) {
    // 97 frames add up to 3.23 s, just past the hurt at 3.2 s, while 96 would reach only 3.199968
    // s.
    struct Case {
        int frames;
        bool flashing;
    } cases[] = {{20, false}, {97, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const ExampleRun run = RunFor(c.frames);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        if (!run.drawn) GTEST_SKIP() << run.result.err;
        const auto body = RgbAt(run.image, 230, 640);
        EXPECT_GT(body[0], 220);
        if (c.flashing)
            EXPECT_LT(body[1], 110) << "towards the hit colour: " << body[1];
        else
            EXPECT_TRUE(Orange(body)) << body[0] << "," << body[1] << "," << body[2];
        // The belly's colour counts only in the idle frame, because the flash tints it too.
        EXPECT_TRUE(Pale(RgbAt(run.image, 230, 680)) || c.flashing) << "belly down";
    }
}

TEST_F(AnimationExample, LeaveShrinksTheCreatureAway) {
    const ExampleRun run = RunFor(200, {"CREATURE=leave"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const std::vector<std::string> lines = CreatureLines(run.result.out);
    // Without two lines the index size() - 2 below would wrap around.
    ASSERT_GE(lines.size(), 2u) << run.result.out;
    EXPECT_EQ(lines[lines.size() - 2], "setLeave");
    EXPECT_EQ(lines.back(), "state leave");
    if (!run.drawn) GTEST_SKIP() << run.result.err;
    // Samples every fourth pixel of the left half, where the body was, and counts the orange ones.
    int orange = 0;
    for (int y = 540; y < 740; y += 4)
        for (int x = 0; x < kExampleWidth / 2; x += 4) orange += Orange(RgbAt(run.image, x, y));
    EXPECT_EQ(orange, 0) << "gone";
}

} // namespace
