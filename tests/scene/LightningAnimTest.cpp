// The lightning link: its strip stretched and turned between two points or two moving placements, its glow
// balls, the frame stepping of its texture strip on the manual clock, its script members, and a bolt drawn
// headless between two creatures.
#include "CreatureFixture.h"

#include "backends/Gles3RenderDevice.h"
#include "backends/PngJpegImageCodec.h"
#include "content/ResourceMgr.h"
#include "engine/assets/Material.h"
#include "engine/draw/FrameDrawer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Screen.h"
#include "engine/scene/Transform.h"
#include "scene/LightningAnim.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace lumbera;

namespace {

void ExpectBoltNear(const glm::vec3& got, const glm::vec3& want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps) << "x";
    EXPECT_NEAR(got.y, want.y, eps) << "y";
    EXPECT_NEAR(got.z, want.z, eps) << "z";
}

// 32 x 80: five frames of 16 rows stacked, each a zig-zag white core in a blue glow on transparent black,
// the zig-zag shifted from frame to frame.
std::string BoltPng() {
    PixelImage image{32, 80, {}};
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 32; ++x) {
            const int frame = y / 16, row = y % 16;
            const double centre = 8 + 4 * std::sin(x * 0.9 + frame * 1.7);
            const double d = std::abs(row - centre);
            const int a = d < 1 ? 255 : d < 4 ? int(255 * (4 - d) / 3) : 0;
            const bool core = d < 1.2;
            for (int v : {core ? 255 : 80, core ? 255 : 160, 255, a}) image.rgba.push_back(uint8_t(v));
        }
    ImageEncodeResult png = PngJpegImageCodec().EncodePng(image);
    EXPECT_TRUE(png.Ok()) << png.error;
    return {png.bytes.begin(), png.bytes.end()};
}

// 16 x 16, a round glow fading out from the middle.
std::string GlowPng() {
    PixelImage image{16, 16, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double d = std::hypot(x - 7.5, y - 7.5) / 7.5;
            const int a = d < 1 ? int(255 * (1 - d)) : 0;
            for (int v : {200, 230, 255, a}) image.rgba.push_back(uint8_t(v));
        }
    ImageEncodeResult png = PngJpegImageCodec().EncodePng(image);
    EXPECT_TRUE(png.Ok()) << png.error;
    return {png.bytes.begin(), png.bytes.end()};
}

// The link template "Lightning" (bundle "fx/lightning"): the bolt "Bolt" (a strip 1 wide along local z from 0
// to 1, in its y-z plane, u along the length) and its glow balls "BallFrom" and "BallTo" (quads of 1.2 facing
// -z) beside it, so the bolt's stretch leaves them round.
class LightningAnimTest : public test::CreatureFixture {
protected:
    LightningAnimTest() {
        engine.GetServices().imageCodec.Wire(std::make_shared<PngJpegImageCodec>());
        content.Write("Fx/Lightning/Bolt.png", BoltPng());
        content.Write("Fx/Lightning/Glow.png", GlowPng());
        content.Write("Fx/Lightning/Strip.mesh.json",
                      R"({"vertices": [[0, -0.5, 0], [0, 0.5, 0], [0, 0.5, 1], [0, -0.5, 1]],
            "triangles": [0, 1, 2, 0, 2, 3], "uv": [[0, 0], [0, 1], [1, 1], [1, 0]]})");
        content.Write("Fx/Lightning/Ball.mesh.json",
                      R"({"vertices": [[-0.6, -0.6, 0], [-0.6, 0.6, 0], [0.6, 0.6, 0], [0.6, -0.6, 0]],
            "triangles": [0, 1, 2, 0, 2, 3], "uv": [[0, 0], [0, 1], [1, 1], [1, 0]]})");
        content.Write("Fx/Lightning/Bolt.mat.json",
                      R"({"shader": "Particles/Additive", "textures": {"_MainTex": {"asset": "Bolt"}}})");
        content.Write("Fx/Lightning/Glow.mat.json",
                      R"({"shader": "Particles/Additive", "textures": {"_MainTex": {"asset": "Glow"}}})");
    }
    // Packs the template with these extra LightningAnim fields (JSON members after a comma) and makes one.
    LightningAnim* Link(const std::string& extraFields = "") {
        const std::string ball = R"({"type": "MeshFilter", "fields": {"mesh": {"asset": "Ball"}}},
            {"type": "MeshRenderer", "fields": {"materials": [{"asset": "Glow"}]}})";
        content.Write("Fx/Lightning/Lightning.template.json", R"({"name": "Lightning", "children": [
            {"name": "Bolt", "components": [
                {"type": "MeshFilter", "fields": {"mesh": {"asset": "Strip"}}},
                {"type": "MeshRenderer", "fields": {"materials": [{"asset": "Bolt"}]}},
                {"type": "LightningAnim", "fields": {"render": {"ref": "Bolt", "component": "MeshRenderer"},
                    "mLightBallFrom": {"ref": "BallFrom", "component": "Transform"},
                    "mLightBallTo": {"ref": "BallTo", "component": "Transform"})" +
                                                                  extraFields + R"(}}]},
            {"name": "BallFrom", "components": [)" + ball + R"(]},
            {"name": "BallTo", "components": [)" + ball + "]}]}");
        PackContent();
        SceneObject* link = ResourceMgr::Instance(engine).LoadGameObject("fx/lightning", "Lightning");
        if (!link) return nullptr;
        SceneObject* bolt = link->Find("Bolt");
        return bolt ? bolt->GetComponent<LightningAnim>() : nullptr;
    }
    static glm::vec3 End(const LightningAnim& l) { return l.GetTransform().TransformPoint({0, 0, 1}); }
    static glm::vec3 Ball(const Ref<Transform>& t) { return t->Position(); }
    static glm::vec2 Offset(const LightningAnim& l) { return l.m_material->MainTextureOffset(); }
    static glm::vec2 Scale(const LightningAnim& l) { return l.m_material->MainTextureScale(); }
};

TEST_F(LightningAnimTest, StripSpansTheGapWithOneTextureRepeatPerRatio) {
    LightningAnim* l = Link(R"(, "pxRatio": 2)");
    ASSERT_NE(l, nullptr);
    l->SetPosition(1, 2, 3, 1, 2, 10);
    ExpectBoltNear(l->GetTransform().LocalScale(), {1, 1, 7});
    ExpectBoltNear(l->GetTransform().Position(), {1, 2, 3});
    ExpectBoltNear(End(*l), {1, 2, 10});
    ExpectBoltNear(l->GetTransform().TransformPoint({0, 0.5f, 1}), {1, 2.5f, 10}); // the strip stands upright
    EXPECT_FLOAT_EQ(Scale(*l).x, 3.5f);
    EXPECT_FLOAT_EQ(Scale(*l).y, 0.2f);
    ExpectBoltNear(Ball(l->mLightBallFrom), {1, 2, 3});
    ExpectBoltNear(Ball(l->mLightBallTo), {1, 2, 10});
    EXPECT_FALSE(l->m_posDirty);

    // Slanted in the x-y plane, 5 long: forward (0.6, 0.8, 0), the strip's width along (-0.8, 0.6, 0).
    l->SetPosition(0, 0, 0, 3, 4, 0);
    ExpectBoltNear(l->GetTransform().LocalScale(), {1, 1, 5});
    ExpectBoltNear(End(*l), {3, 4, 0});
    ExpectBoltNear(l->GetTransform().TransformPoint({0, 0.5f, 0.5f}), {1.1f, 2.3f, 0});
    ExpectBoltNear(l->GetTransform().TransformPoint({0, -0.5f, 0}), {0.4f, -0.3f, 0});
    EXPECT_FLOAT_EQ(Scale(*l).x, 2.5f);
}

TEST_F(LightningAnimTest, BoltFollowsTwoMovingPlacementsInTheFrameTheyMove) {
    LightningAnim* l = Link();
    ASSERT_NE(l, nullptr);
    Transform& a = engine.CreateObject("FishA")->GetTransform();
    Transform& b = engine.CreateObject("FishB")->GetTransform();
    a.SetPosition({-2, 0, 0});
    b.SetPosition({2, 0, 0});
    l->SetPosition(&a, &b);
    ExpectBoltNear(End(*l), {2, 0, 0});
    ExpectBoltNear(l->GetTransform().LocalScale(), {1, 1, 4});

    b.SetPosition({2, 3, 0});
    engine.Step(1.0 / 60);
    ExpectBoltNear(l->GetTransform().Position(), {-2, 0, 0});
    ExpectBoltNear(End(*l), {2, 3, 0});
    ExpectBoltNear(l->GetTransform().LocalScale(), {1, 1, 5});
    ExpectBoltNear(Ball(l->mLightBallTo), {2, 3, 0});
    EXPECT_FLOAT_EQ(Scale(*l).x, 5);

    // Points given later hold only until a followed placement differs from them: the next frame.
    l->SetPosition(0, 0, 0, 0, 0, 1);
    ExpectBoltNear(End(*l), {0, 0, 1});
    engine.Step(1.0 / 60);
    ExpectBoltNear(l->GetTransform().Position(), {-2, 0, 0});
    ExpectBoltNear(End(*l), {2, 3, 0});

    // A destroyed end stops being followed; the other end still moves the bolt.
    engine.Destroy(&b.GetSceneObject());
    engine.Step(1.0 / 60);
    a.SetPosition({-2, -1, 0});
    engine.Step(1.0 / 60);
    ExpectBoltNear(l->GetTransform().Position(), {-2, -1, 0});
    ExpectBoltNear(End(*l), {2, 3, 0});
}

TEST_F(LightningAnimTest, StripAdvancesOnEveryThirdFrameAtSixtyAndWraps) {
    // 1/60 + 1/60 equals the frame time 1/30, which is not greater: steps at the 3rd, 6th, ... frame, the
    // excess dropped each time.
    LightningAnim* l = Link();
    ASSERT_NE(l, nullptr);
    l->SetPosition(0, 0, 0, 1, 0, 0);
    EXPECT_FLOAT_EQ(l->m_subV, 0.2f);
    EXPECT_FLOAT_EQ(l->m_animOffset, 1.0f / 30);
    const float offsets[] = {0.2f, 0.4f, 0.6f, 0.8f, 0.0f, 0.2f};
    for (int frame = 1; frame <= 18; ++frame) {
        const glm::vec2 before = Offset(*l);
        engine.Step(1.0 / 60);
        if (frame % 3 != 0) {
            EXPECT_EQ(Offset(*l), before) << "frame " << frame;
            continue;
        }
        EXPECT_FLOAT_EQ(Offset(*l).x, 0) << "frame " << frame;
        EXPECT_NEAR(Offset(*l).y, offsets[frame / 3 - 1], 1e-6f) << "frame " << frame;
        EXPECT_FLOAT_EQ(l->m_animTime, 0) << "frame " << frame;
    }
    EXPECT_EQ(l->m_vIndex, 1);
}

TEST_F(LightningAnimTest, FrameSizesComeFromTheTemplateAndStayWhenTheFieldsChange) {
    LightningAnim* l = Link(R"(, "vCount": 4, "vAnimSpeed": 10)");
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->m_subV, 0.25f);
    EXPECT_FLOAT_EQ(l->m_animOffset, 0.1f);
    // Two frames later the count is 2: the height of a frame stays a quarter, the index wraps at 2.
    l->vCount = 2;
    l->vAnimSpeed = 100;
    const float seen[] = {0.25f, 0.0f, 0.25f};
    for (float want : seen) {
        engine.Step(0.125);
        EXPECT_FLOAT_EQ(Offset(*l).y, want);
    }
    l->SetPosition(0, 0, 0, 0, 0, 3);
    EXPECT_FLOAT_EQ(Scale(*l).y, 0.25f);
}

TEST_F(LightningAnimTest, EachBoltAnimatesItsOwnMaterial) {
    LightningAnim* first = Link();
    LightningAnim* second = Link();
    ASSERT_TRUE(first && second);
    ASSERT_NE(first->m_material.Get(), nullptr);
    EXPECT_NE(first->m_material.Get(), second->m_material.Get());
    EXPECT_EQ(first->render->SharedMaterial(), first->m_material.Get()) << "the renderer draws the copy";
    first->SetPosition(0, 0, 0, 0, 0, 6);
    second->SetPosition(0, 0, 0, 0, 0, 2);
    EXPECT_FLOAT_EQ(Scale(*first).x, 6);
    EXPECT_FLOAT_EQ(Scale(*second).x, 2);
}

TEST_F(LightningAnimTest, EdgeCasesKeepTheBoltWhole) {
    LightningAnim* l = Link(R"(, "vCount": 0, "pxRatio": 0)");
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "LightningAnim on 'Bolt': vCount 0 is not a frame count"));
    EXPECT_FLOAT_EQ(l->m_subV, 1);
    for (int i = 0; i < 4; ++i) engine.Step(0.1);
    EXPECT_EQ(l->m_vIndex, 0);
    l->SetPosition(0, 0, 0, 0, 0, 3);
    EXPECT_FLOAT_EQ(Scale(*l).x, 3) << "one repeat a unit";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "LightningAnim on 'Bolt': pxRatio 0.000000 is not above zero"));

    // Both ends at one point: no length, the turn kept, nothing that is not a number.
    l->SetPosition(0, 0, 0, 0, 0, 3);
    const glm::quat turned = l->GetTransform().Rotation();
    l->SetPosition(1, 1, 1, 1, 1, 1);
    ExpectBoltNear(l->GetTransform().LocalScale(), {1, 1, 0});
    EXPECT_EQ(l->GetTransform().Rotation(), turned);
    EXPECT_FLOAT_EQ(Scale(*l).x, 0);
    // Straight up: the world up is along the bolt, and the strip still turns to face the end.
    l->SetPosition(0, 0, 0, 0, 4, 0);
    ExpectBoltNear(End(*l), {0, 4, 0});
    EXPECT_FALSE(std::isnan(l->GetTransform().Rotation().w));
    // Followed placements that are none leave the points as they are.
    l->SetPosition(nullptr, nullptr);
    ExpectBoltNear(End(*l), {0, 4, 0});
}

TEST_F(LightningAnimTest, ScriptsPlaceTheBoltAndReadItsFields) {
    LightningAnim* l = Link();
    ASSERT_NE(l, nullptr);
    l->GetTransform().Parent()->GetSceneObject().SetName("Link");
    engine.CreateObject("FishA")->GetTransform().SetPosition({0, 1, 0});
    engine.CreateObject("FishB")->GetTransform().SetPosition({0, 1, 5});
    StartScripts();
    Lua(R"(
        local bolt = SceneObject.Find("Link/Bolt"):GetComponent("LightningAnim")
        bolt.pxRatio = 0.5
        bolt:SetPosition(0, 0, 0, 0, 0, 2)
        firstScale = bolt.render.material.mainTextureScale.x
        bolt:SetPosition(SceneObject.Find("FishA").transform, SceneObject.Find("FishB").transform)
        frames = bolt.vCount .. " " .. bolt.vAnimSpeed
        bolt.mLightBallTo = nil
        noBall = bolt.mLightBallTo == nil
    )");
    EXPECT_EQ(Global("firstScale"), "4");
    EXPECT_EQ(Global("frames"), "5 30");
    EXPECT_EQ(Global("noBall"), "true");
    ExpectBoltNear(End(*l), {0, 1, 5});
    EXPECT_NE(ErrorOf(R"(SceneObject.Find("Link/Bolt"):GetComponent("LightningAnim"):SetPosition(1, 2))"), "");
}

// An orthographic camera over 400 x 300 pixels, 30 pixels a unit; two creatures (red and green squares)
// and the bolt between them, followed as they move.
TEST_F(LightningAnimTest, BoltIsDrawnBetweenTwoCreatures) {
    std::string why;
    std::unique_ptr<IRenderDevice> device = OpenHeadlessRenderDevice(400, 300, why);
    if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
    engine.Singleton<Screen>().SetSize(400, 300);
    SceneObject* camObject = engine.CreateObject("Main Camera");
    camObject->GetTransform().SetPosition({0, 0, -10});
    auto* camera = camObject->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5);
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor({0.02f, 0.05f, 0.15f, 1});
    auto creature = [&](const char* name, glm::vec4 color, glm::vec3 at) {
        MeshData data;
        data.vertices = {{-0.8f, -0.8f, 0.5f}, {-0.8f, 0.8f, 0.5f}, {0.8f, 0.8f, 0.5f}, {0.8f, -0.8f, 0.5f}};
        data.triangles = {0, 1, 2, 0, 2, 3};
        data.colors.assign(4, color);
        SceneObject* o = engine.CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<MeshFilter>()->SetSharedMesh(engine.CreateAsset<Mesh>(name, data));
        auto* white = engine.CreateAsset<Material>("White", "Unlit/Color");
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(white);
        return &o->GetTransform();
    };
    Transform* a = creature("FishA", {0.9f, 0.3f, 0.2f, 1}, {-4, -2, 0});
    Transform* b = creature("FishB", {0.3f, 0.9f, 0.4f, 1}, {3, 1, 0});
    LightningAnim* l = Link(R"(, "pxRatio": 2)");
    ASSERT_NE(l, nullptr);
    l->SetPosition(a, b);
    b->SetPosition({4, 2, 0});
    for (int i = 0; i < 4; ++i) engine.Step(1.0 / 60);
    FrameDrawer drawer(*device);
    ASSERT_TRUE(drawer.Draw(engine, why)) << why;
    const PixelImage frame = device->ReadPixels();
    auto blue = [&](int x, int y) { // from the bottom-left
        const uint8_t* p = frame.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
        return int(p[2]);
    };
    // Along the line from (-4, -2) to (4, 2), i.e. pixels (80, 90) to (320, 210): the bolt's blue glow
    // brightens some pixel of every column; well away from it only the dark background is seen.
    int lit = 0;
    for (int x = 110; x < 290; x += 10) {
        const int y = 90 + (x - 80) / 2;
        int best = 0;
        for (int dy = -12; dy <= 12; ++dy) best = std::max(best, blue(x, y + dy));
        lit += best > 150;
    }
    EXPECT_EQ(lit, 18);
    EXPECT_LT(blue(200, 60), 60);
    EXPECT_LT(blue(200, 250), 60);
    if (const char* dir = std::getenv("LUMBERA_SHOT_DIR")) {
        ImageEncodeResult png = PngJpegImageCodec().EncodePng(frame);
        ASSERT_TRUE(png.Ok()) << png.error;
        std::ofstream(std::string(dir) + "/lightning.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.bytes.data()), std::streamsize(png.bytes.size()));
    }
}

} // namespace
