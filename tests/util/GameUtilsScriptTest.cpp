// The capture and save members as content calls them: real scripts in the real host, on real frames.
#include "util/CaptureFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace lumbera::test {
namespace {

using GameUtilsScript = CaptureFixture;

// A refused capture or a failed save must not stop the script: it logs an error and goes on, which
// the finished global at the end proves.
TEST_F(GameUtilsScript, CapturesRotatesAndSavesFromLua) {
    const std::string dir = data.Path().string();
    // The directory is pasted into quoted Lua strings, so it must contain no quote or backslash.
    Lua(R"(
        local shot = GameUtils.CaptureScreen(100, 200, 60, 40)
        size = shot.width .. "x" .. shot.height
        local turned = GameUtils.RotateTexture(shot)
        turnedSize = turned.width .. "x" .. turned.height
        same = turned == shot
        bad = GameUtils.CaptureScreen(0, 0, 0, 10)
        GameUtils.CaptureScreenAndSave(100, 200, 60, 40, ")" +
        dir + R"(/a.jpg")
        GameUtils.CaptureScreenAndRotateSave(100, 200, 60, 40, ")" +
        dir + R"(/b.jpg")
        GameUtils.CaptureScreenAndSave(100, 200, 60, 40, ")" +
        dir + R"(/missing/c.jpg")
        GameUtils.SaveFileBytes(")" +
        dir + R"(/d.bin", "a\0b")
        GameUtils.SaveFileBytes(")" +
        dir + R"(/d.bin", nil)
        finished = true
    )");
    EXPECT_EQ(Global("size"), "60x40");
    // A quarter turn swaps the sides, so 60 x 40 becomes 40 x 60.
    EXPECT_EQ(Global("turnedSize"), "40x60");
    EXPECT_EQ(Global("same"), "false");
    EXPECT_EQ(Global("bad"), std::nullopt);
    EXPECT_EQ(Global("finished"), "true");
    for (const char* jpeg : {"a.jpg", "b.jpg"}) EXPECT_GT(std::filesystem::file_size(data.Path() / jpeg), 0u);
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "missing"));
    std::ifstream in(data.Path() / "d.bin", std::ios::binary);
    // Lua's "a\0b" is three bytes, and all must reach the file. The later save with nil has to
    // leave them in place.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("a\0b", 3));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u); // the empty rectangle and the missing directory
}

// A nil texture raises, whereas a bad rectangle only gives nil and a log line.
TEST_F(GameUtilsScript, RotatingNothingIsTheScriptsError) { EXPECT_NE(ErrorOf("GameUtils.RotateTexture(nil)"), ""); }

} // namespace
} // namespace lumbera::test
