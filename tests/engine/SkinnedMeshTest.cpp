// Skinned meshes: vertices moved on the CPU by the bones they are weighted to, in the renderer's own space, and
// drawn headless by the mesh path (read back per pixel from the bottom-left).
#include "UiFixture.h"
#include "backends/Gles3RenderDevice.h"
#include "engine/assets/Material.h"
#include "engine/core/Log.h"
#include "engine/draw/FrameDrawer.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/PixelColours.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>

using namespace lumbera;

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(glm::vec3 got, glm::vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
    EXPECT_NEAR(got.z, want.z, kEps) << what;
}

// Bone A at the origin and bone B at (2, 0, 0), both children of the scene root, bound where they stand.
class SkinnedMeshTest : public test::UiFixture {
protected:
    void SetUp() override {
        boneA = &engine.CreateObject("A")->GetTransform();
        boneB = &engine.CreateObject("B")->GetTransform();
        boneB->SetPosition({2, 0, 0});
    }
    // A mesh of the given vertices, each weighted to A with weightA and to B with the rest.
    SkinnedMeshRenderer* Skinned(const std::vector<glm::vec3>& vertices, const std::vector<float>& weightA,
                                 glm::vec3 at = {0, 0, 0}) {
        MeshData data;
        data.vertices = vertices;
        for (size_t i = 0; i < vertices.size(); ++i) {
            data.boneIndices.emplace_back(0, 1, 0, 0);
            data.boneWeights.emplace_back(weightA[i], 1 - weightA[i], 0, 0);
        }
        data.triangles = {0, 1, 2};
        data.normals.assign(vertices.size(), {0, 0, -1});
        data.bindPoses = {glm::inverse(boneA->LocalToWorldMatrix()), glm::inverse(boneB->LocalToWorldMatrix())};
        SceneObject* o = engine.CreateObject("Skin");
        o->GetTransform().SetPosition(at);
        auto* r = o->AddComponent<SkinnedMeshRenderer>();
        r->SetSharedMesh(engine.CreateAsset<Mesh>("Skin", data));
        r->SetBones({boneA, boneB});
        return r;
    }

    Transform* boneA = nullptr;
    Transform* boneB = nullptr;
};

TEST_F(SkinnedMeshTest, AVertexWeightedHalfAndHalfMovesHalfWayWhenOneBoneTurns) {
    // Bound at the renderer's place (5, 0, 0): the result is in its space, which the drawing places again.
    SkinnedMeshRenderer* r = Skinned({{0, 1, 0}, {2, 1, 0}, {1, 1, 0}}, {1, 0, 0.5f}, {5, 0, 0});
    const MeshData* rest = r->Skin();
    ASSERT_NE(rest, nullptr);
    ASSERT_EQ(rest->vertices.size(), 3u);
    ExpectNear(rest->vertices[2], {1 - 5, 1, 0}, "in the bind pose every vertex stays where it was bound");

    // B turns 90 degrees about z: alone it would take (1, 1) to (1, -1), A leaves it; half of each.
    boneB->SetLocalEulerAngles({0, 0, 90});
    const MeshData* bent = r->Skin();
    ExpectNear(bent->vertices[0] + glm::vec3(5, 0, 0), {0, 1, 0}, "A's vertex stays");
    ExpectNear(bent->vertices[1] + glm::vec3(5, 0, 0), {1, 0, 0}, "B's vertex turns round B");
    ExpectNear(bent->vertices[2] + glm::vec3(5, 0, 0), {1, 0, 0}, "the shared vertex goes half way");
    ExpectNear(bent->normals[1], {0, 0, -1}, "a turn about z leaves a normal along z");
    EXPECT_EQ(bent->triangles, (std::vector<int>{0, 1, 2}));

    boneA->SetPosition({0, 2, 0});
    ExpectNear(r->Skin()->vertices[0] + glm::vec3(5, 0, 0), {0, 3, 0}, "each frame follows the bones anew");
}

TEST_F(SkinnedMeshTest, BonesThatDoNotFitTheMeshDrawNothingWithOneWarning) {
    struct Case {
        const char* what;
        std::function<void(SkinnedMeshRenderer&)> spoil;
        const char* says;
    };
    const Case cases[] = {
        {"fewer bones than bind poses", [&](SkinnedMeshRenderer& r) { r.SetBones({boneA}); },
         "1 bones for 2 bind poses"},
        {"a bone destroyed", [&](SkinnedMeshRenderer&) { engine.DestroyImmediate(&boneB->GetSceneObject()); },
         "bone 1 is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        SkinnedMeshRenderer* r = Skinned({{0, 1, 0}, {2, 1, 0}, {1, 1, 0}}, {1, 0, 0.5f});
        c.spoil(*r);
        LogCapture log(engine.GetLog());
        for (int frame = 0; frame < 3; ++frame) {
            const MeshData* skinned = r->Skin();
            ASSERT_NE(skinned, nullptr);
            EXPECT_TRUE(skinned->vertices.empty());
            EXPECT_TRUE(skinned->triangles.empty());
        }
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.says)) << (log.Entries().empty() ? "" : log.Entries()[0].text);
    }
}

// Drawn by the scene's mesh path through an orthographic camera at (0, 0, -10) over the 720 x 1280 screen, 100
// pixels to a world unit: world (x, y) lands on pixel (360 + 100 x, 640 + 100 y).
TEST_F(SkinnedMeshTest, TheBentMeshIsWhatTheMeshPathDraws) {
    std::string why;
    std::unique_ptr<IRenderDevice> device = OpenHeadlessRenderDevice(720, 1280, why);
    if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
    RegisterRenderComponents(engine.ComponentTypes());
    FrameDrawer drawer(*device);
    SceneObject* eye = engine.CreateObject("Main Camera");
    eye->GetTransform().SetPosition({0, 0, -10});
    auto* camera = eye->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(6.4f);
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor({0, 0, 1, 1});
    auto* red = engine.CreateAsset<Material>("Red", "Unlit/Color");
    red->SetMainColor({1, 0, 0, 1});

    // A triangle over (-1, 0), (0, 1), (1, 0); its tip is weighted half to A, half to B.
    SkinnedMeshRenderer* r = Skinned({{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {1, 0.5f, 1});
    r->SetSharedMaterial(red);
    const auto at = [&](int x, int y) {
        const PixelImage frame = device->ReadPixels();
        const uint8_t* p = frame.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
        return test::Rgba{p[0], p[1], p[2], p[3]};
    };
    ASSERT_TRUE(drawer.Draw(engine, why)) << why;
    EXPECT_EQ(at(360, 700), test::pixel::kRed) << "inside the triangle at rest";
    EXPECT_EQ(at(360, 790), test::pixel::kBlue) << "above its tip at rest";

    // B moves up 4 units: the tip goes up 2, to (0, 3).
    boneB->SetPosition({2, 4, 0});
    ASSERT_TRUE(drawer.Draw(engine, why)) << why;
    EXPECT_EQ(at(360, 890), test::pixel::kRed) << "the raised tip covers (0, 2.5)";
    EXPECT_EQ(at(360, 960), test::pixel::kBlue) << "but not (0, 3.2): it went half of B's way";
}

} // namespace
