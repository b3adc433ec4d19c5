// Meshes, lines, render targets and camera clears drawn headless through the frame drawer (scene under the
// canvases, as a screenshot draws them), read back per pixel from the bottom-left.
#include "UiFixture.h"
#include "backends/Gles3RenderDevice.h"
#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/core/Log.h"
#include "engine/draw/FrameDrawer.h"
#include "engine/render/Camera.h"
#include "engine/render/LightmapSettings.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Terrain.h"
#include "engine/ui/RawImage.h"

#include "engine/PixelColours.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

using namespace lumbera;

namespace {

using test::Rgba;
using test::pixel::kBlack;
using test::pixel::kBlue;
using test::pixel::kGreen;
using test::pixel::kRed;

// An orthographic camera at (0, 0, -10) looking along +z over the 720 x 1280 screen, 100 pixels to a world
// unit: world (x, y) lands on pixel (360 + 100 x, 640 + 100 y).
class MeshDrawerTest : public test::UiFixture {
protected:
    // GTEST_SKIP returns from here, and googletest then leaves the test body out, so every test
    // body can use device, drawer, camera and white without checking for null. The main camera
    // clears to opaque blue, which is why the tests read kBlue wherever nothing was drawn.
    void SetUp() override {
        std::string why;
        device = OpenHeadlessRenderDevice(720, 1280, why);
        if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
        RegisterRenderComponents(engine.ComponentTypes());
        drawer = std::make_unique<FrameDrawer>(*device);
        camera = MakeCamera("Main Camera", {0, 0, 1, 1});
        white = engine.CreateAsset<Material>("White", "Unlit/Color");
        white->SetMainColor({1, 1, 1, 1});
    }
    // Every camera made here stands at z = -10, so of two meshes the one with the smaller z is the
    // nearer. The orthographic size is half the visible height: 2 * 6.4 = 12.8 units over 1280
    // pixels gives 100 pixels to a unit.
    Camera* MakeCamera(const std::string& name, glm::vec4 background) {
        SceneObject* o = engine.CreateObject(name);
        o->GetTransform().SetPosition({0, 0, -10});
        auto* c = o->AddComponent<Camera>();
        c->SetOrthographic(true);
        c->SetOrthographicSize(6.4f);
        c->SetClearFlags(CameraClearFlags::SolidColor);
        c->SetBackgroundColor(background);
        return c;
    }
    // A square of side 2 * half world units around (x, y) at depth z, in one vertex colour.
    MeshRenderer* Square(float x, float y, float z, float half, glm::vec4 color, Material* material = nullptr) {
        // The corners run lower left, upper left, upper right, lower right; UV lists set on this
        // mesh later must follow that order. Each call makes a mesh of its own, so changing one
        // square's arrays leaves the others alone. With the white material the vertex colour
        // reaches the screen unchanged.
        MeshData data;
        data.vertices = {{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}};
        data.triangles = {0, 1, 2, 0, 2, 3};
        data.colors.assign(4, color);
        return WithMesh(engine.CreateAsset<Mesh>("Square", data), {x, y, z}, material ? material : white);
    }
    // The object's name "Mesh", like the asset name "Square" above, appears in the warning that
    // the test of misfitting arrays expects, so renaming either breaks that test.
    MeshRenderer* WithMesh(Mesh* mesh, glm::vec3 at, Material* material) {
        SceneObject* o = engine.CreateObject("Mesh");
        o->GetTransform().SetPosition(at);
        o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(material);
        return r;
    }
    // ASSERT_TRUE can stand only in a function that returns void, so the picture is handed over
    // through frame. At and Count read that picture until the next Draw replaces it; a change to
    // the scene shows in them only after another Draw.
    void Draw() {
        std::string why;
        ASSERT_TRUE(drawer->Draw(engine, why)) << why;
        frame = device->ReadPixels();
    }
    // The rows of frame are stored from the top down while y counts from the bottom, hence the
    // flip: in a frame 1280 high, y = 640 reads row 639 and y = 0 reads row 1279. The caller keeps
    // x and y within the frame, as no range is checked here.
    Rgba At(int x, int y) const {
        const uint8_t* p = frame.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // The upper bounds are exclusive, and the defaults span the whole 720 x 1280 screen. A pixel
    // counts when all four channels match exactly, so a blended shade is not counted.
    int Count(const Rgba& color, int x0 = 0, int y0 = 0, int x1 = 720, int y1 = 1280) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += At(x, y) == color;
        return n;
    }

    // Declared before drawer on purpose of order: members are destroyed in reverse, so the drawer
    // goes before the device it was built on.
    std::unique_ptr<IRenderDevice> device;
    std::unique_ptr<FrameDrawer> drawer;
    Camera* camera = nullptr;
    Material* white = nullptr;
    PixelImage frame;
};

// Yellow vertices (1, 1, 0) times a magenta material (1, 0, 1) leave red alone, so red proves that
// both colours took part. A pixel is inside while its offsets from (360, 640) sum to less than
// 100: (450, 645) gives 90 + 5, but (455, 735) gives 95 + 95.
TEST_F(MeshDrawerTest, ATriangleCoversItsPixelsInVertexTimesMaterialColour) {
    MeshData data;
    data.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}; // a right triangle of 100 x 100 pixels at (360, 640)
    data.triangles = {0, 1, 2};
    data.colors.assign(3, {1, 1, 0, 1});
    auto* magenta = engine.CreateAsset<Material>("Magenta", "Unlit/Color");
    magenta->SetMainColor({1, 0, 1, 1});
    WithMesh(engine.CreateAsset<Mesh>("Triangle", data), {0, 0, 0}, magenta);
    Draw();
    EXPECT_EQ(At(365, 645), kRed);
    EXPECT_EQ(At(365, 730), kRed);
    EXPECT_EQ(At(450, 645), kRed);
    EXPECT_EQ(At(455, 735), kBlue) << "beyond the long side";
    EXPECT_EQ(At(355, 645), kBlue);
    // The half square holds 5000 pixels; the tolerance leaves room for the roughly 100 pixels the
    // long side cuts through.
    EXPECT_NEAR(Count(kRed), 100 * 100 / 2, 150);
}

// The red square covers pixels 260 to 460 across and the green one 310 to 510, so x = 400 lies in
// both and x = 490 in the green one alone. Creating them in either order shows that depth decides,
// not the order of creation.
TEST_F(MeshDrawerTest, TheNearerMeshHidesTheFartherWhateverTheOrder) {
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near one first" : "far one first");
        MeshRenderer* a = nullptr;
        MeshRenderer* b = nullptr;
        if (nearFirst) {
            a = Square(0, 0, 1, 1, {1, 0, 0, 1});
            b = Square(0.5f, 0, 5, 1, {0, 1, 0, 1});
        } else {
            b = Square(0.5f, 0, 5, 1, {0, 1, 0, 1});
            a = Square(0, 0, 1, 1, {1, 0, 0, 1});
        }
        Draw();
        EXPECT_EQ(At(400, 640), kRed) << "where both lie, the nearer one";
        EXPECT_EQ(At(490, 640), kGreen) << "where only the farther one lies";
        // Both squares share the white material and differ only in vertex colours and position,
        // which live in the vertices of one batch. The second round expects 1 again, so the count
        // is that of the latest frame and not a running total.
        EXPECT_EQ(device->DrawCalls(), 1) << "equal states share one draw call";
        engine.DestroyImmediate(&a->GetSceneObject());
        engine.DestroyImmediate(&b->GetSceneObject());
    }
}

// The squares are centred on pixels 210 and 510 and share one material, so a tint that leaked into
// the material would show on the second square as well.
TEST_F(MeshDrawerTest, APropertyBlockTintsOneRendererAndNotAnotherOfTheSameMaterial) {
    auto* shared = engine.CreateAsset<Material>("Shared", "Unlit/Color");
    shared->SetMainColor({1, 1, 1, 1});
    MeshRenderer* tinted = Square(-1.5f, 0, 0, 1, {1, 1, 1, 1}, shared);
    Square(1.5f, 0, 0, 1, {1, 1, 1, 1}, shared);
    MaterialPropertyBlock block;
    block.values.SetColor("_Color", {0, 1, 0, 1});
    tinted->SetPropertyBlock(block);
    block.values.SetColor("_Color", {1, 0, 0, 1}); // the renderer keeps its copy
    Draw();
    EXPECT_EQ(At(210, 640), kGreen);
    EXPECT_EQ(At(510, 640), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(shared->Color(), glm::vec4(1, 1, 1, 1)) << "the material itself is left alone";

    tinted->SetPropertyBlock(MaterialPropertyBlock{});
    Draw();
    EXPECT_EQ(At(210, 640), (Rgba{255, 255, 255, 255})) << "an empty block takes the tint away";
}

// The creature tints: "_Tex_Color" multiplies like "_Color" (from the material and the block), "_Bing_power"
// blends half way to ice blue (0.55, 0.85, 1) at 1; the block's power wins over the material's.
TEST_F(MeshDrawerTest, HitTintAndFreezeFromMaterialOrBlockShowInTheDrawnColour) {
    // An empty optional means the property is never set, which differs from setting it to 0: the
    // unfreezing case depends on a block that holds an explicit zero.
    struct Case {
        const char* what;
        std::optional<glm::vec4> materialTint, blockTint;
        std::optional<float> materialFreeze, blockFreeze;
        Rgba expected;
    };
    // The expected values follow from white: frozen red is (1 + 0.55) / 2 * 255 = 197.6, so 198,
    // and green is (1 + 0.85) / 2 * 255 = 235.9, so 236. The multiplying case halves green in the
    // material and blue in the block, so a tint that replaced the other would leave one channel at
    // 255. Without the limit, a power of 3 would blend one and a half ways and bring red down to
    // about 83.
    const Case cases[] = {
        {"no tint", {}, {}, {}, {}, {255, 255, 255, 255}},
        {"block hit tint", {}, glm::vec4(1, 0.58f, 0.58f, 1), {}, {}, {255, 148, 148, 255}},
        {"material and block tints multiply",
         glm::vec4(1, 0.5f, 1, 1),
         glm::vec4(1, 1, 0.5f, 1),
         {},
         {},
         {255, 128, 128, 255}},
        {"frozen", {}, {}, {}, 1.0f, {198, 236, 255, 255}},
        {"the block's zero power unfreezes the material's", {}, {}, 1.0f, 0.0f, {255, 255, 255, 255}},
        {"a power above 1 is 1", {}, {}, 3.0f, {}, {198, 236, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh material for each case keeps a tint or power set in one round from reaching the
        // next.
        auto* m = engine.CreateAsset<Material>("Creature", "Unlit/Color");
        m->SetMainColor({1, 1, 1, 1});
        if (c.materialTint) m->SetColor("_Tex_Color", *c.materialTint);
        if (c.materialFreeze) m->SetFloat("_Bing_power", *c.materialFreeze);
        MeshRenderer* r = Square(0, 0, 0, 1, {1, 1, 1, 1}, m);
        MaterialPropertyBlock block;
        if (c.blockTint) block.values.SetColor("_Tex_Color", *c.blockTint);
        if (c.blockFreeze) block.values.SetFloat("_Bing_power", *c.blockFreeze);
        r->SetPropertyBlock(block);
        Draw();
        const Rgba got = At(360, 640);
        // One step of tolerance covers rounding, as with 0.5 * 255 = 127.5, which may come out as
        // 127 or 128.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1) << "channel " << i;
        engine.DestroyImmediate(&r->GetSceneObject());
    }
}

// Each texture is a single texel, so the colour read does not depend on texture coordinates, which
// Square does not supply.
TEST_F(MeshDrawerTest, ABlockTextureReplacesTheMaterialsMainTexture) {
    auto* textured = engine.CreateAsset<Material>("Textured", "Unlit/Texture");
    textured->SetMainTexture(engine.CreateAsset<Texture>("Red", PixelImage{1, 1, {255, 0, 0, 255}}));
    MeshRenderer* r = Square(0, 0, 0, 1, {1, 1, 1, 1}, textured);
    Draw();
    EXPECT_EQ(At(360, 640), kRed);
    MaterialPropertyBlock block;
    block.values.SetTexture("_MainTex", engine.CreateAsset<Texture>("Green", PixelImage{1, 1, {0, 255, 0, 255}}));
    r->SetPropertyBlock(block);
    Draw();
    EXPECT_EQ(At(360, 640), kGreen);
}

// The band runs from y = 720 to 760. The probes at 722 and 758 lie just inside it, those at 717
// and 763 just outside. The tolerance of 900 on the count is about one pixel along the outline of
// 2 * (400 + 40) = 880.
TEST_F(MeshDrawerTest, ALineDrawsItsSegmentWithItsWidthAndColours) {
    SceneObject* o = engine.CreateObject("Bolt");
    auto* line = o->AddComponent<LineRenderer>();
    line->SetPositions({{-2, 1, 0}, {2, 1, 0}}); // pixels 160..560 along y = 740
    line->SetStartWidth(0.4f);                   // 40 pixels wide
    line->SetEndWidth(0.4f);
    line->SetStartColor({1, 0, 0, 1});
    line->SetEndColor({1, 0, 0, 1});
    Draw();
    EXPECT_EQ(At(360, 740), kRed);
    EXPECT_EQ(At(360, 722), kRed);
    EXPECT_EQ(At(360, 758), kRed);
    EXPECT_EQ(At(360, 717), kBlue);
    EXPECT_EQ(At(360, 763), kBlue);
    EXPECT_EQ(At(150, 740), kBlue) << "before the start";
    EXPECT_NEAR(Count(kRed), 400 * 40, 900);

    // Width and colour run from start to end.
    line->SetEndWidth(0.0f);
    // The background turns black as well, since a blue end could not be told from the blue clear.
    // At x = 170 the line is 2.5% along and still 39 pixels wide, reaching past y = 755; at x =
    // 540 it is 95% along and 2 pixels wide, so 755 is clear of it while 740 is hit.
    line->SetEndColor({0, 0, 1, 1});
    camera->SetBackgroundColor({0, 0, 0, 1});
    Draw();
    EXPECT_GT(At(170, 755)[0], 200) << "wide and red near the start";
    EXPECT_EQ(At(540, 755), kBlack) << "narrow near the end";
    EXPECT_GT(At(540, 740)[2], 200) << "blue near the end";
}

// Covers the whole path in one frame: the offscreen camera fills the target, and the canvas then
// shows it. The image's lower-left corner is at (100, 100), so screen pixel (132, 150) shows
// target pixel (32, 50), in the upper half, and (132, 110) shows (32, 10), in the lower. A picture
// upside down would swap the two colours.
TEST_F(MeshDrawerTest, ACameraIntoARenderTargetShowsThroughARawImage) {
    auto* target = engine.CreateAsset<RenderTexture>("Target", 64, 64, 24);
    Camera* offscreen = MakeCamera("Offscreen", {0, 1, 0, 1});
    offscreen->SetOrthographicSize(0.32f); // 100 target pixels to a unit, like the screen camera
    offscreen->SetTargetTexture(target);
    Square(0, 0.16f, 0, 0.16f, {1, 0, 0, 1}); // the target's upper half red, the lower one cleared green
    camera->SetCullingMask(0);                // the screen camera shows none of it
    SceneObject* box = Box("Shown", canvasObject, 100, 100, 64, 64);
    box->AddComponent<RawImage>()->SetTexture(target);
    Draw();
    EXPECT_EQ(At(132, 150), kRed) << "upper half, the right way up";
    EXPECT_EQ(At(132, 110), kGreen);
    EXPECT_EQ(At(90, 110), kBlue) << "outside the raw image, the screen camera's clear";
    // This is the centre of the red square as the screen camera would see it: world (0, 0.16)
    // lands on (360, 656).
    EXPECT_EQ(At(360, 656), kBlue) << "the target camera draws nothing on the screen";
}

// The first camera draws the near red square and the second, later by its depth of 1, the far
// green one in the same place. Clearing depth lets green cover red; keeping it leaves the red
// square's depth in place, which rejects the green one.
TEST_F(MeshDrawerTest, DepthIsClearedOrKeptAcrossCameras) {
    struct Case {
        CameraClearFlags second;
        Rgba where;
    };
    for (const Case& c : {Case{CameraClearFlags::Depth, kGreen}, Case{CameraClearFlags::Nothing, kRed}}) {
        SCOPED_TRACE(int(c.second));
        // camera points to the fixture's camera in the first round and to the previous round's
        // "First" in the second. It goes before new cameras are made, since a third one would draw
        // and clear too.
        engine.DestroyImmediate(&camera->GetSceneObject());
        SceneObject* near = &Square(0, 0, 1, 1, {1, 0, 0, 1})->GetSceneObject();
        near->SetLayer(8);
        SceneObject* far = &Square(0, 0, 5, 1, {0, 1, 0, 1})->GetSceneObject();
        far->SetLayer(9);
        camera = MakeCamera("First", {0, 0, 1, 1});
        // Bit n of the culling mask admits layer n, so each camera sees one of the two squares.
        camera->SetCullingMask(1 << 8);
        Camera* second = MakeCamera("Second", {0, 0, 0, 1});
        second->SetDepth(1);
        second->SetCullingMask(1 << 9);
        second->SetClearFlags(c.second);
        Draw();
        EXPECT_EQ(At(360, 640), c.where);
        // The pixel lies outside both squares. The second camera's background is black, so a
        // colour clear by it would show here.
        EXPECT_EQ(At(200, 400), kBlue) << "neither clears colour twice";
        for (SceneObject* o : {near, far, &second->GetSceneObject()}) engine.DestroyImmediate(o);
    }
}

TEST_F(MeshDrawerTest, ATerrainDrawsItsGridWhileEnabled) {
    // Turned to face the camera: its length runs up the screen, from (360, 640) to (460, 740).
    SceneObject* ground = engine.CreateObject("Ground");
    // Turning by -90 degrees about x takes +z to +y, so the length runs up the screen, and takes
    // +y to -z, so the heights rise toward the camera. Seen orthographically, they leave the
    // outline a plain square.
    ground->GetTransform().SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
    auto* terrain = ground->AddComponent<Terrain>();
    auto* red = engine.CreateAsset<Material>("Red", "Unlit/Color");
    red->SetMainColor({1, 0, 0, 1});
    terrain->SetMaterialTemplate(red);
    terrain->SetHeightmapResolution(3);
    terrain->SetSize({1, 0.5f, 1});
    // Nine values for the 3 x 3 grid. At a size of 0.5 in height, the highest point, 1, stands
    // half a unit above the ground.
    terrain->SetHeights({0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1});
    Draw();
    EXPECT_EQ(At(410, 690), kRed);
    EXPECT_EQ(At(370, 730), kRed);
    EXPECT_EQ(At(300, 690), kBlue);
    EXPECT_EQ(At(410, 760), kBlue);
    terrain->SetEnabled(false);
    Draw();
    EXPECT_EQ(At(410, 690), kBlue) << "a disabled terrain is not drawn";
}

// Each case spoils a square that has four vertices, so one colour is too few and index 7 is out of
// range. A good square drawn beside it shows that a refused mesh does not take the rest of the
// frame with it.
TEST_F(MeshDrawerTest, ArraysThatDoNotFitDrawNothingAndLogOnce) {
    struct Case {
        const char* name;
        void (*spoil)(Mesh&);
        const char* why;
    };
    const Case cases[] = {
        {"colours shorter than vertices",
         [](Mesh& m) {
             m.SetColors({{1, 0, 0, 1}});
         },
         "colors has 1 entries"},
        {"an index past the vertices",
         [](Mesh& m) {
             m.SetTriangles({0, 1, 7});
         },
         "triangles[2] = 7"},
        {"a triangle short of an index",
         [](Mesh& m) {
             m.SetTriangles({0, 1});
         },
         "not three per triangle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRenderer* bad = Square(-1.5f, 0, 0, 1, {1, 0, 0, 1});
        Square(1.5f, 0, 0, 1, {0, 1, 0, 1});
        c.spoil(*bad->GetSceneObject().GetComponent<MeshFilter>()->SharedMesh());
        // The capture spans both draws, so finding a single entry shows that the second frame did
        // not repeat the warning.
        LogCapture log(engine.GetLog());
        Draw();
        Draw();
        EXPECT_EQ(At(210, 640), kBlue) << "the bad mesh is left out";
        EXPECT_EQ(At(510, 640), kGreen) << "the others still draw";
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.why)) << log.Entries()[0].text;
        EXPECT_TRUE(log.Contains("Mesh renderer of 'Mesh' draws nothing: mesh 'Square': "));
        engine.DestroyImmediate(&bad->GetSceneObject());
    }
}

// A renderer whose light map index lies within the installed list is multiplied by its part of that light map,
// placed by the second UV set (else the first) times the scale plus the offset; others draw as before.
TEST_F(MeshDrawerTest, ALightMappedMeshIsMultipliedByItsPartOfTheLightMap) {
    // The left four texels dark, the right four bright (read a quarter and three quarters across, where the
    // filtering does not blend the halves).
    PixelImage halves{8, 1, {}};
    // Each texel takes four bytes, grey three times and then full alpha. White times 64 / 255
    // gives exactly the 64 expected as dark.
    for (int x = 0; x < 8; ++x)
        for (uint8_t channel :
             {uint8_t(x < 4 ? 64 : 255), uint8_t(x < 4 ? 64 : 255), uint8_t(x < 4 ? 64 : 255), uint8_t(255)})
            halves.rgba.push_back(channel);
    auto* lightmap = engine.CreateAsset<Texture>("Light", halves);
    // The list holds one light map, so 0 is the only index within it; the cases with -1 and 1 fall
    // outside on either side.
    LightmapSettings::Of(engine).SetLightmaps({{lightmap}});
    // Both lists follow the corner order of Square. Mirroring swaps left and right, so in the
    // first case a reader of the wrong UV set would see bright on the left instead of dark.
    const std::vector<glm::vec2> across{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const std::vector<glm::vec2> mirrored{{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    const Rgba dark{64, 64, 64, 255}, bright{255, 255, 255, 255};
    struct Case {
        const char* name;
        int index;
        glm::vec4 scaleOffset;
        std::vector<glm::vec2> uv, uv2;
        Rgba left, right;
    };
    // The probes at x = 310 and 410 sit at u = 0.25 and 0.75. A scale of 0.5 brings them to 0.125
    // and 0.375, both in the dark half; an offset of 0.5 on top gives 0.625 and 0.875, both in the
    // bright half.
    const Case cases[] = {
        {"second UV set", 0, {1, 1, 0, 0}, mirrored, across, dark, bright},
        {"first UV set without a second", 0, {1, 1, 0, 0}, across, {}, dark, bright},
        {"scaled into the dark half", 0, {0.5f, 1, 0, 0}, {}, across, dark, dark},
        {"offset into the bright half", 0, {0.5f, 1, 0.5f, 0}, {}, across, bright, bright},
        {"no light map", -1, {1, 1, 0, 0}, {}, across, bright, bright},
        {"an index past the list", 1, {1, 1, 0, 0}, {}, across, bright, bright},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRenderer* r = Square(0, 0, 0, 1, {1, 1, 1, 1}); // pixels 260..460 across
        Mesh* mesh = r->GetSceneObject().GetComponent<MeshFilter>()->SharedMesh();
        mesh->SetUv(c.uv);
        mesh->SetUv2(c.uv2);
        r->SetLightmapIndex(c.index);
        r->SetLightmapScaleOffset(c.scaleOffset);
        // Centred on y = 940, it does not overlap the first square. It shares the white material
        // with it, so the light map must be kept apart per renderer even where the material is the
        // same.
        MeshRenderer* plain = Square(0, 3, 0, 1, {1, 0, 0, 1}); // beside it, without a light map
        Draw();
        EXPECT_EQ(At(310, 640), c.left);
        EXPECT_EQ(At(410, 640), c.right);
        EXPECT_EQ(At(310, 940), kRed) << "a renderer without a light map is unchanged";
        EXPECT_EQ(At(410, 940), kRed);
        for (MeshRenderer* gone : {r, plain}) engine.DestroyImmediate(&gone->GetSceneObject());
    }
}

} // namespace
