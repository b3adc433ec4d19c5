/*
 * Draws sprites through real cameras on a headless device and checks the pixels that come back.
 * Each test builds cameras and sprites in the engine, calls Draw to render them and copy the
 * frame, then looks at single pixels or at the area of one colour. Three clear colours tell the
 * outcomes apart: black where no camera drew, blue where a camera only cleared, and a sprite's own
 * colour on top.
 */
#include "engine/draw/SceneDrawer.h"

#include "backends/Gles3RenderDevice.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/draw/CanvasDrawer.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Screen.h"
#include "engine/scene/Transform.h"
#include "engine/ui/DrawList.h"

#include "engine/PixelColours.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

using namespace lumbera;

namespace {

using test::Rgba;
using test::pixel::kBlue;
using test::pixel::kGreen;
using test::pixel::kRed;
// The device, the Screen and the drawn frame share this size, so a camera's screen point can be
// used directly as a pixel position.
constexpr int kWidth = 320, kHeight = 240;

// Sprites drawn through the scene's cameras on the headless device (under an empty canvas list, as a
// screenshot draws them), read back per pixel from the bottom-left.
class SceneDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        device = OpenHeadlessRenderDevice(kWidth, kHeight, why);
        // Skipping in SetUp also keeps the test body from running, so the bodies can rely on the
        // device and both drawers.
        if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
        RegisterRenderComponents(engine.ComponentTypes());
        engine.Singleton<Screen>().SetSize(kWidth, kHeight);
        canvases = std::make_unique<CanvasDrawer>(*device);
        scene = std::make_unique<SceneDrawer>(*device, [this](const Texture& t) { return canvases->TextureOf(t); });
        // White, so that the colour set on the renderer is the one found in the frame.
        PixelImage white{4, 4, std::vector<uint8_t>(4 * 4 * 4, 255)};
        texture = engine.CreateAsset<Texture>("White", white);
    }
    // A camera at (0, 0, -10) looking along +z, clearing to blue.
    Camera* MakeCamera(bool orthographic) {
        SceneObject* o = engine.CreateObject("Main Camera");
        o->GetTransform().SetPosition({0, 0, -10});
        auto* camera = o->AddComponent<Camera>();
        camera->SetOrthographic(orthographic);
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetBackgroundColor({0, 0, 1, 1});
        return camera;
    }
    // A 4 x 4 pixel sprite, pivot in the middle, scaled to size x size pixels (size / 100 world units).
    SpriteRenderer* MakeSprite(glm::vec3 at, glm::vec4 color, float size = 40) {
        auto* sprite = engine.CreateAsset<Sprite>("Square", Ref<Texture>(texture), Rect{0, 0, 4, 4});
        SceneObject* o = engine.CreateObject("Sprite");
        o->GetTransform().SetPosition(at);
        // The texture is 4 pixels wide, so a size of 40 needs a scale of 10.
        o->GetTransform().SetLocalScale({size / 4, size / 4, 1});
        auto* r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(sprite);
        r->SetColor(color);
        return r;
    }
    void Draw() {
        std::string why;
        DrawList none;
        // The canvas drawer clears the frame to black and calls back to have the cameras drawn
        // within the same frame.
        ASSERT_TRUE(canvases->DrawFrame(none, kWidth, kHeight, {0, 0, 0, 1}, why, [this](std::string& sceneWhy) {
            return scene->DrawCameras(engine, sceneWhy);
        })) << why;
        frame = device->ReadPixels();
    }
    // The buffer's rows run from the top while y counts from the bottom, so y = 0 reads row 239 of
    // 240. There is no range check: x and y must lie inside the frame.
    Rgba At(int x, int y) const {
        const uint8_t* p = frame.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixels of that colour and their centre.
    std::pair<int, glm::vec2> Find(const Rgba& color) const {
        int count = 0;
        glm::vec2 sum{0};
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (At(x, y) == color) {
                    ++count;
                    // Half a pixel is added to count from pixel centres: a run over pixels 0 to 3
                    // has its centre at 2.
                    sum += glm::vec2(float(x) + 0.5f, float(y) + 0.5f);
                }
        // With no match the sum is returned as zero, which avoids a division by 0; test the count
        // before using the centre.
        return {count, count ? sum / float(count) : sum};
    }

    Engine engine;
    // Declared before the drawers that are built on it, so it is destroyed after them.
    std::unique_ptr<IRenderDevice> device;
    std::unique_ptr<CanvasDrawer> canvases;
    std::unique_ptr<SceneDrawer> scene;
    Texture* texture = nullptr;
    PixelImage frame;
};

TEST_F(SceneDrawerTest, ASpriteLandsAtTheCamerasScreenPointOfItsPosition) {
    struct Case {
        bool orthographic;
        glm::vec3 at;
    };
    for (const Case& c : {Case{true, {1.5f, -0.5f, 0}}, Case{true, {-4.0f, 2.0f, 5.0f}},
                          Case{false, {-2.0f, 1.0f, 3.0f}}, Case{false, {0.5f, -1.0f, -5.0f}}}) {
        SCOPED_TRACE(testing::Message() << (c.orthographic ? "orthographic" : "perspective") << " at " << c.at.x << ","
                                        << c.at.y << "," << c.at.z);
        Camera* camera = MakeCamera(c.orthographic);
        SpriteRenderer* sprite = MakeSprite(c.at, {1, 0, 0, 1});
        Draw();
        const glm::vec3 expected = camera->WorldToScreenPoint(c.at);
        const auto [count, centre] = Find(kRed);
        EXPECT_GT(count, 4);
        // The covered area is made of whole pixels, so its centre can miss the exact point by a
        // fraction.
        EXPECT_NEAR(centre.x, expected.x, 1.0f);
        EXPECT_NEAR(centre.y, expected.y, 1.0f);
        EXPECT_EQ(At(int(expected.x), int(expected.y)), kRed);
        EXPECT_EQ(At(int(expected.x) + 30, int(expected.y) + 30), kBlue) << "the sprite stays within its square";
        // Removed so that the next round's frame shows only its own camera and sprite.
        engine.DestroyImmediate(&camera->GetSceneObject());
        engine.DestroyImmediate(&sprite->GetSceneObject());
    }
}

TEST_F(SceneDrawerTest, ACameraDrawsOnlyTheLayersItsCullingMaskSees) {
    Camera* camera = MakeCamera(true);
    SpriteRenderer* sprite = MakeSprite({0, 0, 0}, {1, 0, 0, 1});
    sprite->GetSceneObject().SetLayer(3);
    // Sets every bit but that of layer 3; the second mask below sets that bit alone.
    camera->SetCullingMask(~(1 << 3));
    Draw();
    EXPECT_EQ(Find(kRed).first, 0);
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), kBlue) << "the camera still clears its rectangle";
    camera->SetCullingMask(1 << 3);
    Draw();
    EXPECT_GT(Find(kRed).first, 0);
}

TEST_F(SceneDrawerTest, OnlyACamerasOwnRectangleIsClearedAndDrawn) {
    Camera* camera = MakeCamera(true);
    // The rectangle is given as fractions of the screen: 0.5 of 320 makes pixel column 160 the
    // first one drawn, and 159 the last left black.
    camera->SetRect({0.5f, 0, 0.5f, 1});
    MakeSprite({0, 0, 0}, {1, 0, 0, 1}, 2000); // far wider than the camera's half of the screen
    Draw();
    EXPECT_EQ(At(kWidth / 2 - 1, kHeight / 2), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), kRed);
    EXPECT_EQ(At(kWidth - 1, 0), kRed);
}

TEST_F(SceneDrawerTest, SortingOrderDecidesOverlapBeforeDistance) {
    struct Case {
        int redOrder, greenOrder;
        Rgba shown;
    };
    // Red lies nearer the camera than green; with equal orders the nearer shows.
    for (const Case& c : {Case{1, 0, kRed}, Case{0, 1, kGreen}, Case{0, 0, kRed}}) {
        SCOPED_TRACE(testing::Message() << "red " << c.redOrder << ", green " << c.greenOrder);
        Camera* camera = MakeCamera(true);
        SpriteRenderer* red = MakeSprite({0, 0, 0}, {1, 0, 0, 1});
        // Red is 10 units from the camera and green 12. Green is also created later, so in the
        // tied case red cannot win by creation order alone.
        SpriteRenderer* green = MakeSprite({0.1f, 0, 2}, {0, 1, 0, 1});
        red->SetSortingOrder(c.redOrder);
        green->SetSortingOrder(c.greenOrder);
        Draw();
        // Red spans -0.2 to 0.2 in x and green -0.1 to 0.3, so 0.05 is the middle of the strip
        // they share.
        const glm::vec3 overlap = camera->WorldToScreenPoint({0.05f, 0, 0});
        EXPECT_EQ(At(int(overlap.x), int(overlap.y)), c.shown);
        for (Component* o :
             {static_cast<Component*>(camera), static_cast<Component*>(red), static_cast<Component*>(green)})
            engine.DestroyImmediate(&o->GetSceneObject());
    }
}

} // namespace
