// Screen captures of real headless frames: textures, JPEG files, the quarter turn.
#include "util/CaptureFixture.h"
#include "util/GameUtils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace lumbera::test {
namespace {

using ScreenCapture = CaptureFixture;

TEST_F(ScreenCapture, ASubRectangleComesOutPixelForPixelWithItsBottomRowAtTheBottom) {
    Texture* shot = GameUtils::CaptureScreen(engine, 100, 200, 60, 40);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->Width(), 60);
    ASSERT_EQ(shot->Height(), 40);
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) wrong += PixelFromBottom(*shot, x, y) != Quadrants(x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(ScreenCapture, FractionsTruncateTowardZero) {
    // (100.9, 200.7, 60.9, 40.2) is the rectangle (100, 200, 60, 40).
    Texture* shot = GameUtils::CaptureScreen(engine, 100.9f, 200.7f, 60.9f, 40.2f);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->Width(), 60);
    EXPECT_EQ(shot->Height(), 40);
    EXPECT_EQ(PixelFromBottom(*shot, 0, 0), kRed);
    EXPECT_EQ(PixelFromBottom(*shot, 59, 39), kGreen);
}

// Rectangles reaching past the lower-left and upper-right corners keep what lies on the screen (a corner's yellow
// box) and are black elsewhere.
TEST_F(ScreenCapture, APartlyOffScreenRectangleKeepsTheOnScreenPartAndWarnsOnce) {
    struct Case {
        float x, y;
        int yellowX, yellowY; // the lower-left corner of the 10 x 10 yellow part in the 20 x 20 capture
    };
    for (const Case& c : {Case{-10, -10, 10, 10}, Case{710, 1270, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "capture at " << c.x << ", " << c.y);
        log.Clear();
        Texture* shot = GameUtils::CaptureScreen(engine, c.x, c.y, 20, 20);
        ASSERT_NE(shot, nullptr);
        int wrong = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool yellow = x >= c.yellowX && x < c.yellowX + 10 && y >= c.yellowY && y < c.yellowY + 10;
                wrong += PixelFromBottom(*shot, x, y) != (yellow ? kYellow : kBlack);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "reaches past the 720 x 1280 screen"));
    }
}

TEST_F(ScreenCapture, ARectangleWhollyOffScreenIsBlack) {
    Texture* shot = GameUtils::CaptureScreen(engine, 5000, -3000, 4, 3);
    ASSERT_NE(shot, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelFromBottom(*shot, x, y), kBlack);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(ScreenCapture, EachCaptureIsANewTexture) {
    Texture* a = GameUtils::CaptureScreen(engine, 100, 200, 60, 40);
    Texture* b = GameUtils::CaptureScreen(engine, 100, 200, 60, 40);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Pixels(), b->Pixels());
}

// A JPEG keeps colours only roughly: each channel within this much of the source, away from colour edges.
bool Close(const Rgba& got, const Rgba& want) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 48) return false;
    return true;
}

PixelImage DecodeFile(const PngJpegImageCodec& codec, const std::filesystem::path& file) {
    std::vector<uint8_t> bytes(std::filesystem::file_size(file));
    std::FILE* f = std::fopen(file.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    EXPECT_TRUE(bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) << "not a JPEG";
    ImageDecodeResult decoded = codec.Decode(bytes);
    EXPECT_TRUE(decoded.Ok()) << decoded.error;
    return decoded.image;
}

TEST_F(ScreenCapture, SaveWritesAJpegOfTheCapturedSizeAndColours) {
    const std::filesystem::path file = data.Path() / "shot.jpg";
    GameUtils::CaptureScreenAndSave(engine, 100, 200, 60, 40, file.string());
    const PixelImage image = DecodeFile(codec, file);
    ASSERT_EQ(image.width, 60);
    ASSERT_EQ(image.height, 40);
    // The middle of each block, as seen on the screen.
    for (auto [x, y] : {std::pair{20, 10}, std::pair{20, 30}, std::pair{50, 20}})
        EXPECT_TRUE(Close(PixelFromBottom(image, x, y), Quadrants(x, y))) << x << ", " << y;
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(ScreenCapture, RotateSaveWritesTheCaptureTurnedAQuarterClockwise) {
    const std::filesystem::path file = data.Path() / "turned.jpg";
    GameUtils::CaptureScreenAndRotateSave(engine, 100, 200, 60, 40, file.string());
    const PixelImage image = DecodeFile(codec, file);
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 60);
    // Turned clockwise the left edge goes to the top and the bottom edge to the left: the red bottom half lies on
    // the left, the blue top half on the right, the green right-hand column along the bottom.
    //     red   blue
    //     green green
    EXPECT_TRUE(Close(PixelFromBottom(image, 10, 40), kRed));
    EXPECT_TRUE(Close(PixelFromBottom(image, 30, 40), kBlue));
    EXPECT_TRUE(Close(PixelFromBottom(image, 20, 10), kGreen));
}

TEST_F(ScreenCapture, SavingIntoAMissingDirectoryLogsAndCreatesNothing) {
    const std::filesystem::path dir = data.Path() / "missing";
    for (auto save : {&GameUtils::CaptureScreenAndSave, &GameUtils::CaptureScreenAndRotateSave}) {
        log.Clear();
        save(engine, 100, 200, 60, 40, (dir / "shot.jpg").string());
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error,
                                 "Cannot save file '" + (dir / "shot.jpg").string() + "': No such file or directory"));
        EXPECT_FALSE(std::filesystem::exists(dir));
    }
}

} // namespace
} // namespace lumbera::test
