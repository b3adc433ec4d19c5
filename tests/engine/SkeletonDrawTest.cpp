// World skeletons and UI skeleton graphics drawn headless through the frame drawer, read back per pixel from
// the bottom-left, and their stepping in the frame.
#include "SkeletonFixture.h"
#include "UiFixture.h"
#include "backends/Gles3RenderDevice.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonComponents.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/draw/FrameDrawer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"

#include "engine/PixelColours.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace lumbera;

namespace {

using test::Rgba;
using test::pixel::kBlack;
using test::pixel::kBlue;
using test::pixel::kGreen;
using test::pixel::kRed;

// "body" on the root: the red sprite over [-2, 0] x [-1, 1]; "tip" on the bone "arm", drawn over it: the green
// sprite over [0.5, 1.5] x [-0.5, 0.5]. "slide" moves arm 2 along x over 1 s.
const char* kFigure = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"}, {"name": "tip", "bone": "arm", "attachment": "tip"}],
  "skins": {"default": {
    "body": {"body": {"sprite": "Red", "x": -1, "width": 2, "height": 2}},
    "tip": {"tip": {"sprite": "Green", "x": 1, "width": 1, "height": 1}}
  }},
  "animations": {"slide": {"bones": {"arm": {"translate": [{"time": 0, "x": 0}, {"time": 1, "x": 2}]}}}}
})";

class SkeletonDrawTest : public ::testing::Test, public test::UiScene {
protected:
    // Types are registered before a test adds its components. Without a headless device the test
    // is skipped, not failed, and its body doesn't run, so the bodies can use device and drawer
    // without a null check.
    void SetUp() override {
        RegisterRenderComponents(engine.ComponentTypes());
        RegisterSkeletonComponents(engine.ComponentTypes());
        data = loader.Load(kFigure);
        ASSERT_NE(data, nullptr);
        std::string why;
        device = OpenHeadlessRenderDevice(720, 1280, why);
        if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
        drawer = std::make_unique<FrameDrawer>(*device);
    }
    // An orthographic camera at (0, 0, -10) over the 720 x 1280 screen, 100 pixels to a world unit: world
    // (x, y) lands on pixel (360 + 100 x, 640 + 100 y), over blue.
    void MakeCamera() {
        SceneObject* o = engine.CreateObject("Main Camera");
        o->GetTransform().SetPosition({0, 0, -10});
        auto* c = o->AddComponent<Camera>();
        c->SetOrthographic(true);
        // Half the visible height in world units: 1280 pixels / (2 x 6.4) = 100 pixels to a unit.
        c->SetOrthographicSize(6.4f);
        c->SetClearFlags(CameraClearFlags::SolidColor);
        c->SetBackgroundColor({0, 0, 1, 1});
    }
    void Draw() {
        std::string why;
        ASSERT_TRUE(drawer->Draw(engine, why)) << why;
        frame = device->ReadPixels();
    }
    // Rows are stored from the top while y counts from the bottom, so the row is flipped: (260,
    // 640) reads row 1280 - 1 - 640 = 639, at byte (639 x 720 + 260) x 4. There is no range check,
    // so the point must lie on the screen and Draw must have run first.
    Rgba At(int x, int y) const {
        const uint8_t* p = frame.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    test::SkeletonLoader loader{engine};
    SkeletonData* data = nullptr;
    // Declared before the drawer, which is made from it, so that the drawer is destroyed first.
    std::unique_ptr<IRenderDevice> device;
    std::unique_ptr<FrameDrawer> drawer;
    PixelImage frame;
};

TEST_F(SkeletonDrawTest, TheWorldSkeletonDrawsItsAttachmentsWhereTheBonesPutThem) {
    MakeCamera();
    SceneObject* hero = engine.CreateObject("Hero");
    auto* skeleton = hero->AddComponent<SkeletonAnimation>();
    skeleton->SetSkeletonData(data);
    skeleton->SetAnimationName("slide");
    skeleton->SetLoop(false);
    ASSERT_NE(hero->GetComponent<MeshRenderer>(), nullptr) << "added for it";
    // A step of zero time poses the skeleton and builds its mesh with the animation still at its
    // start.
    engine.Step(0);
    Draw();
    EXPECT_EQ(At(260, 640), kRed) << "body";
    // World (-1.8, -0.8), just inside the body's lower left corner, so the size is checked as well
    // as the place.
    EXPECT_EQ(At(180, 560), kRed);
    EXPECT_EQ(At(460, 640), kGreen) << "tip at the start";
    EXPECT_EQ(At(380, 640), kBlue) << "between them";
    EXPECT_EQ(At(560, 640), kBlue);
    EXPECT_EQ(skeleton->GetMesh()->VertexCount(), 8) << "a quad per attachment";

    // Half of the 1 s slide moves the arm by 1, so the tip now covers x 1.5 to 2.5 and its centre
    // lands on pixel 360 + 200 = 560.
    engine.Step(0.5);
    Draw();
    EXPECT_EQ(At(460, 640), kBlue) << "the tip moved on";
    EXPECT_EQ(At(560, 640), kGreen) << "by 1 unit after half the animation";
    EXPECT_EQ(At(260, 640), kRed);

    // Rewound, the tip's centre is at x 1 again. With the object at (-1, 2) it lands on world (0,
    // 2), pixel (360, 840), and the body's centre on (-2, 2), pixel (160, 840).
    skeleton->AnimationState()->GetCurrent(0)->trackTime = 0;
    skeleton->GetSkeleton()->FindSlot("tip")->color = {1, 1, 1, 1};
    hero->GetTransform().SetPosition({-1, 2, 0});
    engine.Step(0);
    Draw();
    EXPECT_EQ(At(360, 840), kGreen) << "placed by the object's transform";
    EXPECT_EQ(At(460, 640), kBlue);
    EXPECT_EQ(At(160, 840), kRed);
}

TEST_F(SkeletonDrawTest, TheUiGraphicFitsTheSkeletonIntoItsRectangle) {
    // The setup box [-2, 1.5] x [-1, 1] fits 400 x 200 at 100 pixels a unit, centred: the body covers pixels
    // 125..325 x 100..300, the tip 375..475 x 150..250.
    SceneObject* box = Box("Lobby", canvasObject, 100, 100, 400, 200);
    // Height sets the scale: 200 / 2 = 100 pixels a unit is less than 400 / 3.5 = 114. The 350
    // pixels of width leave 25 on either side, so the body starts at 100 + 25 = 125.
    auto* graphic = box->AddComponent<SkeletonGraphic>();
    graphic->SetSkeletonData(data);
    graphic->SetAnimationName("slide");
    graphic->SetLoop(false);
    engine.Step(0);
    Draw();
    EXPECT_EQ(At(225, 200), kRed);
    EXPECT_EQ(At(130, 105), kRed);
    EXPECT_EQ(At(425, 200), kGreen);
    EXPECT_EQ(At(350, 200), kBlack);
    EXPECT_EQ(At(425, 270), kBlack) << "above the tip";
    EXPECT_EQ(At(225, 310), kBlack) << "above the body";

    engine.Step(0.5);
    Draw();
    EXPECT_EQ(At(425, 200), kBlack);
    // The tip now covers pixels 475 to 575, past the rectangle's right edge at 500. It is still
    // drawn there, and the scale stays as the setup pose fixed it.
    EXPECT_EQ(At(525, 200), kGreen) << "moved 1 unit: 100 pixels";

    graphic->SetColor({0, 1, 0, 1});
    engine.Step(0);
    Draw();
    EXPECT_EQ(At(225, 200), kBlack) << "red times the graphic's green";
}

// Records, in its per-frame and late calls, how far the skeleton on its object has played.
class TimeProbe : public Component {
    LUMBERA_TYPE(TimeProbe, Component)
public:
    using Component::Component;
    void Update() override { inUpdate = Entry(); }
    void LateUpdate() override { inLate = Entry(); }
    // Gives -1 when there is no skeleton, no animation state or no current track, which keeps that
    // case apart from a track standing at time 0.
    float Entry() {
        auto* s = GetSceneObject().GetComponent<SkeletonAnimation>();
        SkeletonTrackEntry* e = s && s->AnimationState() ? s->AnimationState()->GetCurrent(0) : nullptr;
        return e ? e->trackTime : -1;
    }
    float inUpdate = -1, inLate = -1;
};

TEST_F(SkeletonDrawTest, SkeletonsStepAfterUpdateAndBeforeLateUpdateWithScaledTime) {
    SceneObject* hero = engine.CreateObject("Hero");
    auto* skeleton = hero->AddComponent<SkeletonAnimation>();
    skeleton->SetSkeletonData(data);
    skeleton->SetAnimationName("slide");
    auto* probe = hero->AddComponent<TimeProbe>();
    engine.Step(0.1);
    // Zero and not -1: the track is already set when the first Update runs, but hasn't advanced
    // yet. LateUpdate in the same frame sees the full 0.1.
    EXPECT_FLOAT_EQ(probe->inUpdate, 0.0f);
    EXPECT_FLOAT_EQ(probe->inLate, 0.1f);
    skeleton->SetTimeScale(2);
    engine.SetTimeScale(0.5);
    engine.Step(0.2);
    EXPECT_FLOAT_EQ(probe->inLate, 0.3f) << "0.2 x 0.5 x 2 more";
    skeleton->SetEnabled(false);
    // The probe still runs and the track is still there, so it reads the old time again and not
    // -1.
    engine.Step(0.2);
    EXPECT_FLOAT_EQ(probe->inLate, 0.3f) << "a disabled skeleton does not play";
}

} // namespace
