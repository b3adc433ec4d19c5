// A label that follows a fish of the world, drawn headless with the world behind the canvas.
#include "app/RunOptions.h"
#include "app/Screenshots.h"
#include "backends/PngJpegImageCodec.h"
#include "core/GameMgr.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "support/CoreFixture.h"
#include "ui/ShellUiComponents.h"
#include "ui/UIFollowWorldTransform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace lumbera {
namespace {

struct Rgb {
    int r, g, b;
};

// A 720 x 1280 screen: an orthographic camera whose world units are screen pixels around the centre, a red
// 40 x 40 fish, and a yellow name plate 40 pixels above it.
class FollowerDraw : public test::CoreFixture {
protected:
    void SetUp() override {
        RegisterUiComponents(engine.ComponentTypes());
        RegisterShellUiComponents(engine.ComponentTypes());
        engine.GetServices().imageCodec.Wire(codec);
        engine.Singleton<Screen>().SetSize(720, 1280);
        SceneObject* camObject = engine.CreateObject("Main Camera");
        camObject->GetTransform().SetPosition({0, 0, -10});
        cam = camObject->AddComponent<Camera>();
        cam->SetOrthographic(true);
        // The size is half the view's height, so 640 spans 1280 world units over 1280 pixels, one
        // unit to the pixel.
        cam->SetOrthographicSize(640);
        cam->SetBackgroundColor({0.05f, 0.15f, 0.35f, 1});

        // Sixty-four bytes make 4 x 4 pixels of four channels, opaque white at first. Dropping
        // green and blue to 40 leaves (255, 40, 40, 255), which Red accepts.
        PixelImage red{4, 4, std::vector<uint8_t>(64, 255)};
        for (size_t i = 0; i < 64; i += 4) red.rgba[i + 1] = red.rgba[i + 2] = 40;
        Texture* texture = engine.CreateAsset<Texture>("Fish", red);
        fish = engine.CreateObject("Fish");
        fish->GetTransform().SetLocalScale({1000, 1000, 1}); // 4 texture pixels: 0.04 units, 40 pixels here
        fish->AddComponent<SpriteRenderer>()->SetSprite(engine.CreateAsset<Sprite>("Fish", texture, Rect{0, 0, 4, 4}));

        SceneObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        plate = engine.CreateObject("Plate", canvas);
        // Half of this is 60 x 15, so probes 55 pixels to either side of the centre land on the
        // plate, and one 20 pixels above the centre misses it.
        plate->AddComponent<RectTransform>()->SetSizeDelta({120, 30});
        plate->AddComponent<Image>()->SetColor({1, 0.85f, 0.1f, 1});
        SceneObject* name = engine.CreateObject("Name", plate);
        auto* nameRect = name->AddComponent<RectTransform>();
        // Anchors in opposite corners with a zero size delta stretch the label over the whole
        // plate, so its centred text covers the plate's middle.
        nameRect->SetAnchorMin({0, 0});
        nameRect->SetAnchorMax({1, 1});
        nameRect->SetSizeDelta({0, 0});
        auto* text = name->AddComponent<Text>();
        text->SetText("Goldfin");
        text->SetFontSize(22);
        text->SetColor({0.1f, 0.1f, 0.1f, 1});
        text->SetAlignment(TextAnchor::MiddleCenter);
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02);
        // The last pair puts the plate's centre 40 pixels above the fish, the distance the test's
        // probes count on.
        UIFollowWorldTransform::Get(*plate).Init(cam, &fish->GetTransform(), {0, 0, 0}, {0, 40});
        screenshots = std::make_unique<Screenshots>(engine, RunOptions{});
        std::string why;
        // A trial read decides whether drawing works on this machine. Without a valid frame the
        // test body is skipped, but TearDown still runs.
        if (!screenshots->Read(why).Valid()) GTEST_SKIP() << "no headless drawing here: " << why;
    }
    void TearDown() override {
        // Unwired while the Screenshots object still exists, so the service is not left connected
        // once that object is gone.
        engine.GetServices().screenPixels.Unwire();
        screenshots.reset();
    }
    // Screen pixel (x, y) from the bottom-left of the frame drawn now.
    Rgb At(const PixelImage& frame, int x, int y) {
        // Rows are stored from the top while y counts from the bottom: in a 1280-high frame, y =
        // 440 reads row 839. The point must lie inside the frame.
        const uint8_t* p = frame.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
        return {p[0], p[1], p[2]};
    }
    static bool Red(Rgb c) { return c.r > 200 && c.g < 80 && c.b < 80; }
    // The plate's colour comes to about (255, 217, 26), well within these limits. The background
    // and the dark text fail on red alone.
    static bool Yellow(Rgb c) { return c.r > 200 && c.g > 180 && c.b < 80; }
    PixelImage Frame() {
        std::string why;
        PixelImage frame = screenshots->Read(why);
        EXPECT_TRUE(frame.Valid()) << why;
        return frame;
    }
    // With LUMBERA_SHOT_DIR set, the frame is kept there for a look.
    void Keep(const PixelImage& frame, const std::string& name) {
        const char* dir = std::getenv("LUMBERA_SHOT_DIR");
        if (!dir) return;
        ImageEncodeResult png = codec.EncodePng(frame);
        // A fatal assertion returns from this helper only; the test that called it goes on.
        ASSERT_TRUE(png.Ok()) << png.error;
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.bytes.data()), std::streamsize(png.bytes.size()));
    }

    PngJpegImageCodec codec;
    // The engine creates the camera, fish and plate; the fixture just points at them and does not
    // delete them.
    Camera* cam = nullptr;
    SceneObject* fish = nullptr;
    SceneObject* plate = nullptr;
    std::unique_ptr<Screenshots> screenshots;
};

TEST_F(FollowerDraw, ThePlateIsDrawnOverTheFishWhereverItSwims) {
    struct Spot {
        float x, y; // world, which is screen pixels from the centre here
    } spots[] = {{100, -200}, {-150, 300}};
    // The same fish and plate serve both spots, so the second round fails if the plate was placed
    // once and then stayed put.
    for (const Spot& s : spots) {
        fish->GetTransform().SetPosition({s.x, s.y, 0});
        // The follower needs a frame after the move to bring the plate along before the picture is
        // read.
        engine.Step(0.02);
        const PixelImage frame = Frame();
        // The world's centre is pixel (360, 640), so the fish at (100, -200) is looked for at
        // (460, 440), and the plate's ends at (405, 480) and (515, 480).
        const int sx = 360 + int(s.x), sy = 640 + int(s.y);
        EXPECT_TRUE(Red(At(frame, sx, sy))) << s.x << "," << s.y;
        // The plate's edges, 40 pixels up (the text covers its middle).
        EXPECT_TRUE(Yellow(At(frame, sx - 55, sy + 40))) << s.x << "," << s.y;
        EXPECT_TRUE(Yellow(At(frame, sx + 55, sy + 40))) << s.x << "," << s.y;
        EXPECT_FALSE(Yellow(At(frame, sx, sy + 60))) << "nothing above the plate";
        // Both spots write to one name, so the picture left in the directory is the second spot's.
        Keep(frame, "widget-follow.png");
    }
}

} // namespace
} // namespace lumbera
