// Capture calls that cannot read the screen, and the quarter turn of textures: no drawing needed.
#include "app/Screenshots.h"
#include "engine/assets/Texture.h"
#include "support/CoreFixture.h"
#include "util/CaptureFixture.h"
#include "util/GameUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace lumbera::test {
namespace {

using CaptureWithoutScreen = CoreFixture;

// Each unusable rectangle must be turned down with its own reason, leaving no texture and no file
// behind.
TEST_F(CaptureWithoutScreen, BadRectanglesAreLoggedAndCaptureNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, y, w, h;
        const char* why;
    };
    // Sizes are truncated, not rounded: a height of 0.9 becomes 0 and is refused. 16385 is one
    // above the largest side, and 1e30 is finite but far too large, so it gets the same reason and
    // not the one for infinity.
    const Case cases[] = {
        {0, 0, 0, 10, "its size truncates to less than 1 x 1 pixel"},
        {0, 0, 10, 0.9f, "its size truncates to less than 1 x 1 pixel"},
        {0, 0, -5, 10, "its size truncates to less than 1 x 1 pixel"},
        {nan, 0, 10, 10, "the rectangle is not finite"},
        {0, 0, inf, 10, "the rectangle is not finite"},
        {0, -inf, 10, 10, "the rectangle is not finite"},
        {0, 0, 16385, 1, "a side is above 16384 pixels"},
        {0, 0, 1, 1e30f, "a side is above 16384 pixels"},
    };
    // Counted before the loop, so a texture left over from any refused capture shows up at the
    // end.
    const size_t assets = engine.AssetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        log.Clear();
        EXPECT_EQ(GameUtils::CaptureScreen(engine, c.x, c.y, c.w, c.h), nullptr);
        GameUtils::CaptureScreenAndSave(engine, c.x, c.y, c.w, c.h, (data.Path() / "a.jpg").string());
        GameUtils::CaptureScreenAndRotateSave(engine, c.x, c.y, c.w, c.h, (data.Path() / "b.jpg").string());
        // Three calls make three errors, one each. The entry count below also rules out extra
        // lines of any other level.
        EXPECT_EQ(log.Count(LogLevel::Error), 3u);
        EXPECT_EQ(log.Entries().size(), 3u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Cannot capture the screen rectangle (")));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.why));
    }
    EXPECT_EQ(engine.AssetCount(), assets);
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "a.jpg"));
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "b.jpg"));
}

// The rectangle itself is fine, so the calls get as far as asking for the screen, which this
// fixture never wires. Both the returning and the saving member log the same line.
TEST_F(CaptureWithoutScreen, NoScreenWiredIsOneClearLine) {
    EXPECT_EQ(GameUtils::CaptureScreen(engine, 0, 0, 10, 10), nullptr);
    GameUtils::CaptureScreenAndSave(engine, 0, 0, 10, 10, (data.Path() / "a.jpg").string());
    ASSERT_EQ(log.Entries().size(), 2u);
    for (const LogEntry& e : log.Entries())
        EXPECT_EQ(e.text,
                  "Cannot capture the screen rectangle (0, 0, 10, 10): No drawn screen is wired into this engine");
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "a.jpg"));
}

// A run whose screen cannot be drawn (no EGL driver to load) says why and captures nothing. The child process
// starts afresh so EGL first looks for its drivers there, with none to find.
TEST_F(CaptureWithoutScreen, AnUndrawnScreenIsOneClearLine) {
    // This style runs the test program again for the child instead of carrying on from a plain
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the capture gave null and exactly one line was logged. The
    // pattern is matched against its stderr, which is why the log is printed there; the square
    // brackets mark where a line starts and ends.
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
            setenv("__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent", 1);
            Screenshots screen(engine, RunOptions{});
            const bool none = GameUtils::CaptureScreen(engine, 0, 0, 10, 10) == nullptr;
            for (const LogEntry& e : log.Entries()) std::fprintf(stderr, "[%s]\n", e.text.c_str());
            engine.GetServices().screenPixels.Unwire();
            std::exit(none && log.Entries().size() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        R"(\[Cannot capture the screen rectangle \(0, 0, 10, 10\): nothing is drawn in this run \(no OpenGL ES: [^]]+\)\])");
}

// Pixels given rows from the top, as the engine keeps them.
Texture* Made(Engine& engine, int w, int h, std::vector<Rgba> topFirst) {
    // The caller must give exactly w * h pixels, as the count is not checked here.
    PixelImage image{w, h, {}};
    for (const Rgba& p : topFirst)
        for (int c : p) image.rgba.push_back(uint8_t(c));
    return engine.CreateAsset<Texture>("Source", std::move(image));
}

// Walks from the highest y down to 0, because PixelFromBottom counts upwards. The result has the
// same order that Made takes, so the two can be compared directly.
std::vector<Rgba> TopFirst(const Texture& t) {
    std::vector<Rgba> out;
    for (int y = t.Height() - 1; y >= 0; --y)
        for (int x = 0; x < t.Width(); ++x) out.push_back(PixelFromBottom(t, x, y));
    return out;
}

// The smallest case that tells the directions apart: clockwise, the left pixel ends on top, while
// a counter-clockwise turn would put blue there.
TEST_F(CaptureWithoutScreen, RotateTurnsTwoByOneRedLeftBlueRightIntoRedOverBlue) {
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    Texture* source = Made(engine, 2, 1, {red, blue});
    Texture* turned = GameUtils::RotateTexture(engine, *source);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->Width(), 1);
    EXPECT_EQ(turned->Height(), 2);
    EXPECT_EQ(TopFirst(*turned), (std::vector<Rgba>{red, blue}));
}

TEST_F(CaptureWithoutScreen, RotateTurnsANonSquareTextureClockwiseAndLeavesTheSource) {
    // Rows from the top      turned clockwise
    //   A B C                   D A
    //   D E F                   E B
    //                           F C
    const Rgba A{1, 0, 0, 10}, B{2, 0, 0, 20}, C{3, 0, 0, 30}, D{4, 0, 0, 40}, E{5, 0, 0, 50}, F{6, 0, 0, 60};
    Texture* source = Made(engine, 3, 2, {A, B, C, D, E, F});
    // Kept to show that turning leaves the source's version as it was, besides its pixels.
    const uint64_t version = source->Version();
    Texture* turned = GameUtils::RotateTexture(engine, *source);
    ASSERT_NE(turned, nullptr);
    EXPECT_NE(turned, source);
    EXPECT_EQ(turned->Width(), 2);
    EXPECT_EQ(turned->Height(), 3);
    EXPECT_EQ(TopFirst(*turned), (std::vector<Rgba>{D, A, E, B, F, C}));
    // The source's lower-right corner is the new lower-left one.
    EXPECT_EQ(PixelFromBottom(*turned, 0, 0), F);
    EXPECT_EQ(TopFirst(*source), (std::vector<Rgba>{A, B, C, D, E, F}));
    EXPECT_EQ(source->Version(), version);
    // Four turns come back to the start.
    Texture* back = turned;
    // With the turn above this makes four, and the size goes 3 x 2, 2 x 3, 3 x 2, 2 x 3 and back
    // to 3 x 2.
    for (int i = 0; i < 3; ++i) back = GameUtils::RotateTexture(engine, *back);
    EXPECT_EQ(back->Width(), 3);
    EXPECT_EQ(TopFirst(*back), TopFirst(*source));
}

} // namespace
} // namespace lumbera::test
