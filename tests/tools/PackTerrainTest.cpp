// Terrain files: heights sampled between grid points, packed by the assembler the pack command uses, refused with
// the file and the JSON path when bad, and loaded into a template's terrain through the bundle reader.
#include "app/ShellComponents.h"
#include "backends/PngJpegImageCodec.h"
#include "backends/SdlTtfFontEngine.h"
#include "engine/assets/TerrainData.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/render/Terrain.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/template/ObjectTemplate.h"
#include "support/TestPaths.h"
#include "tools/BundleAssembler.h"
#include "tools/ContentCatalogue.h"
#include "tools/PackError.h"

#include "tools/AssemblyFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <png.h>

#include <algorithm>

using namespace lumbera;
using namespace lumbera::test;

namespace {

// A 3 x 3 grid over 20 x 20 with height scale 10, from the terrain's position (100, 0, 50):
//   z = 50:  0    0.5  1        (x = 100, 110, 120)
//   z = 60:  0.2  0.4  0.6
//   z = 70:  1    1    0
constexpr const char* kGroundTerrainJson = R"({"size": [20, 20], "heightScale": 10,
    "heights": [[0, 0.5, 1], [0.2, 0.4, 0.6], [1, 1, 0]]})";

// A greyscale PNG of those samples (rows from the top), 8 or 16 bits per sample.
std::string GreyPng(int width, int height, int depth, const std::vector<uint16_t>& samples) {
    // Zeroed first, as libpng's simplified API requires of the structure before its version and
    // size are filled in.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    // The format decides how libpng reads the buffer: 16-bit samples for LINEAR_Y, single bytes
    // for GRAY. It has to agree with the choice of `data` below.
    png.format = depth == 16 ? PNG_FORMAT_LINEAR_Y : PNG_FORMAT_GRAY;
    // Each sample keeps its low byte only, so samples for an 8-bit image must lie in 0 to 255. At
    // depth 16 this copy is made but the original samples are written.
    std::vector<uint8_t> eight(samples.begin(), samples.end());
    const void* data = depth == 16 ? static_cast<const void*>(samples.data()) : eight.data();
    png_alloc_size_t size = 0;
    // With no buffer, the call only reports the size needed; the second call fills a string of
    // that size. A row stride of 0 means rows follow each other without padding.
    EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, data, 0, nullptr)) << png.message;
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, data, 0, nullptr)) << png.message;
    // The second call sets `size` to the bytes really written, and the string must not keep
    // anything beyond them.
    out.resize(size);
    return out;
}

// Works on one bundle, "scenery", made from the folder Scenery. Tests of good files go through
// PackedGround and sample the loaded terrain; tests of bad files write them and read ErrorOf.
class PackTerrain : public AssemblyFixture {
protected:
    AssembledBundle Assemble() { return AssembleBundle("scenery"); }
    // Assembles anew on each call, so it reports on the files as they are at that moment.
    std::string ErrorOf() { return AssemblyErrorOf("scenery"); }
    // The ground of that terrain file, loaded from a packed template.
    Terrain* PackedGround(const char* terrainJson = kGroundTerrainJson) {
        // An image that the JSON names as its heightMap must already be in the folder, because the
        // assembler reads it below.
        dir.Write("Scenery/Ground.terrain.json", terrainJson);
        dir.Write("Scenery/Ground.template.json", R"({"name": "Ground", "components": [
            {"type": "Terrain", "fields": {"terrainData": {"asset": "Ground"}}}]})");
        std::string error;
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this method returns a pointer. Later failures give null, so callers check the result
        // before using it.
        EXPECT_TRUE(Assemble().writer.Write(dir.Path() / "out/scenery", error)) << error;
        ResourceBundle* bundle = ResourceBundle::Open(engine, (dir.Path() / "out/scenery").string(), "scenery");
        if (!bundle) return nullptr;
        auto* tpl = bundle->LoadAsset<ObjectTemplate>("Ground");
        SceneObject* made = tpl ? tpl->Instantiate() : nullptr;
        if (!made) return nullptr;
        // Moves the ground away from the origin, so a sample taken without subtracting the
        // terrain's position lands on the wrong point. It then covers x 100 to 120 and z 50 to 70.
        made->GetTransform().SetPosition({100, 0, 50});
        return made->GetComponent<Terrain>();
    }
};

TEST_F(PackTerrain, HeightsAtGridPointsBetweenThemAndOutside) {
    Terrain* ground = PackedGround();
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(ground->Data(), nullptr);
    EXPECT_EQ(ground->HeightmapResolution(), 3);
    // The size is width, height scale and length: the file's heightScale becomes y.
    EXPECT_EQ(ground->Size(), glm::vec3(20, 10, 20));
    struct Case {
        float x, z, want;
        const char* what;
    };
    // Three samples over 20 units put grid points 10 apart. At (117.5, 67.5) the point is 0.75
    // into its cell both ways: along z = 60 the height is 0.25 * 4 + 0.75 * 6 = 5.5, along z = 70
    // it is 0.25 * 10 + 0.75 * 0 = 2.5, and 0.25 * 5.5 + 0.75 * 2.5 = 3.25. Sampling the cell as
    // two flat triangles would give 4 or 1, depending on the diagonal. Outside the grid each axis
    // is clamped by itself, so (115, 90) still blends the last row's 10 and 0 to 5. Ordering
    // comparisons with NaN are false, so those cases need a defined answer of their own.
    const Case cases[] = {
        {100, 50, 0, "corner sample"},
        {120, 50, 10, "far corner of the first row"},
        {110, 60, 4, "middle sample"},
        {100, 70, 10, "first sample of the last row"},
        {105, 50, 2.5f, "half way along the first row"},
        {100, 55, 1, "half way between two rows"},
        {105, 55, 2.75f, "centre of a cell: mean of 0, 5, 2 and 4"},
        {117.5f, 67.5f, 3.25f, "three quarters into a cell (4, 6, 10, 0)"},
        {90, 50, 0, "left of the terrain: the edge's height"},
        {130, 40, 10, "beyond a corner: the corner's height"},
        {115, 90, 5, "behind the last row: the row's height"},
        {std::nanf(""), 50, 0, "x not a number: the first column"},
        {120, std::nanf(""), 10, "z not a number: the first row"},
        {std::numeric_limits<float>::infinity(), 50, 10, "x beyond any size: the far edge"},
    };
    // The y of 33 must have no effect: a height depends on x and z alone.
    for (const Case& c : cases) EXPECT_NEAR(ground->SampleHeight({c.x, 33, c.z}), c.want, 1e-4) << c.what;
}

TEST_F(PackTerrain, TheGridMeshFollowsTheHeights) {
    Terrain* ground = PackedGround();
    ASSERT_NE(ground, nullptr);
    // A step of no time is enough to have the mesh built; it is read only after that.
    engine.Step(0);
    ASSERT_NE(ground->GridMesh(), nullptr);
    const MeshData& grid = ground->GridMesh()->Data();
    ASSERT_EQ(grid.vertices.size(), 9u);
    // Four cells of two triangles with three indices each: 4 * 2 * 3 = 24.
    EXPECT_EQ(grid.triangles.size(), 24u) << "two triangles per cell";
    EXPECT_TRUE(grid.Problem().empty()) << grid.Problem();
    // Vertices run along x first, row by row from the lowest z, so index 4 is row 1, column 1.
    // They are relative to the terrain: the position (100, 0, 50) is not included.
    EXPECT_EQ(grid.vertices[4], glm::vec3(10, 4, 10)) << "middle sample";
    EXPECT_EQ(grid.vertices[6], glm::vec3(0, 10, 20)) << "first sample of the last row";
    // Index 5 is row 1, column 2 of three, so u = 2/2 and v = 1/2.
    EXPECT_EQ(grid.uv[5], glm::vec2(1, 0.5f));
    for (const glm::vec3& n : grid.normals) EXPECT_GT(n.y, 0.0f) << "normals point up";
    EXPECT_EQ(Terrain::AllEnabled(engine), std::vector<Terrain*>{ground});
    ground->SetEnabled(false);
    EXPECT_TRUE(Terrain::AllEnabled(engine).empty()) << "a disabled terrain is not drawn";
}

TEST_F(PackTerrain, BadFilesAreRefusedNamingFileAndPlace) {
    struct Case {
        const char* what;
        const char* json;
        const char* mention;
    };
    // Paths into heights give the row, then the column, both from 0: the 2 in the second row's
    // second place is /heights/1/1. Some cases ask for the path alone and leave the wording open.
    const Case cases[] = {
        {"not JSON", "{", "invalid JSON"},
        {"size of one number", R"({"size": [20], "heightScale": 1, "heights": [[0, 0], [0, 0]]})",
         "/size: expected [width, length]"},
        {"zero width", R"({"size": [0, 20], "heightScale": 1, "heights": [[0, 0], [0, 0]]})", "/size/0"},
        {"no height scale", R"({"size": [20, 20], "heights": [[0, 0], [0, 0]]})", "/heightScale"},
        {"one row", R"({"size": [20, 20], "heightScale": 1, "heights": [[0]]})", "/heights: 1 rows"},
        {"ragged row", R"({"size": [20, 20], "heightScale": 1, "heights": [[0, 0], [0, 0, 0]]})",
         "/heights/1: 3 samples in a row of a 2 x 2 grid"},
        {"height above one", R"({"size": [20, 20], "heightScale": 1, "heights": [[0, 0], [0, 2]]})",
         "/heights/1/1: height 2"},
        {"height not a number", R"({"size": [20, 20], "heightScale": 1, "heights": [[0, "x"], [0, 0]]})",
         "/heights/0/1"},
    };
    for (const Case& c : cases) {
        // Overwrites the one terrain file, so each case is assembled without the faults of the
        // others.
        dir.Write("Scenery/Ground.terrain.json", c.json);
        const std::string error = ErrorOf();
        EXPECT_NE(error.find("Ground.terrain.json"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.mention), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line, not " << error;
    }
}

// The image's bottom row is the first row (z = 50); 8-bit samples over 255:
//   z = 50:  0    0.4  1
//   z = 60:  0.2  0.4  0.6
//   z = 70:  1    1    0
TEST_F(PackTerrain, AGreyscalePngHeightMapPacksAsTheGrid) {
    // The top row of the image, 255 255 0, becomes the last row of the grid, at z = 70. The first
    // row has 0.4 in its middle where the JSON grid has 0.5, since half of 255 is no whole sample.
    dir.Write("Scenery/Seabed.png", GreyPng(3, 3, 8, {255, 255, 0, 51, 102, 153, 0, 102, 255}));
    Terrain* ground = PackedGround(R"({"heightMap": "Seabed.png", "size": [20, 20], "heightScale": 10})");
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->HeightmapResolution(), 3);
    EXPECT_EQ(ground->Size(), glm::vec3(20, 10, 20));
    struct Case {
        float x, z, want;
        const char* what;
    };
    // The middle pixel is 102, and 102 / 255 * 10 = 4. A gamma conversion of the samples would
    // give another height, and a map read from the top down would swap the rows at z = 50 and z =
    // 70.
    const Case cases[] = {
        {100, 50, 0, "first sample: bottom left pixel"},
        {120, 50, 10, "bottom right pixel"},
        {110, 60, 4, "middle pixel"},
        {100, 70, 10, "top left pixel"},
        {120, 70, 0, "top right pixel"},
        {105, 50, 2, "half way along the first row"},
        {105, 55, 2.5f, "centre of a cell: mean of 0, 4, 2 and 4"},
        {115, 65, 5, "centre of a cell: mean of 4, 6, 10 and 0"},
    };
    for (const Case& c : cases) EXPECT_NEAR(ground->SampleHeight({c.x, 0, c.z}), c.want, 1e-4) << c.what;
}

TEST_F(PackTerrain, SixteenBitHeightMapsKeepTheirPrecision) {
    // 2 x 2, top row 13107 (0.2) and 65535, bottom row 0 and 1 (one step of 16 bits).
    dir.Write("Scenery/Seabed.png", GreyPng(2, 2, 16, {13107, 65535, 0, 1}));
    // With a height scale of 65535, one step of a 16-bit sample is one unit of height, so the
    // expected heights are the samples themselves.
    Terrain* ground = PackedGround(R"({"heightMap": "Seabed.png", "size": [10, 10], "heightScale": 65535})");
    ASSERT_NE(ground, nullptr);
    // The bottom right pixel, the sample 1, is the telling one: reduced to 8 bits it would be
    // lost. 13107 would survive that, being 51 * 257.
    EXPECT_NEAR(ground->SampleHeight({110, 0, 50}), 1, 1e-3) << "a single 16-bit step";
    EXPECT_NEAR(ground->SampleHeight({100, 0, 60}), 13107, 1e-2);
    // The centre is the mean of all four samples, 78643 / 4 = 19660.75.
    EXPECT_NEAR(ground->SampleHeight({105, 0, 55}), (13107 + 65535 + 0 + 1) / 4.0, 1e-2);
}

TEST_F(PackTerrain, BadHeightMapsAreRefusedNamingFileAndPlace) {
    PngJpegImageCodec codec;
    // All sixteen bytes are 200, so red, green and blue are equal in each pixel. The refusal as a
    // colour PNG therefore rests on the file's format and not on how the image looks.
    const auto colour = codec.EncodePng(PixelImage{2, 2, std::vector<uint8_t>(16, 200)});
    ASSERT_TRUE(colour.Ok());
    // A good map, used whole where the fault lies in the JSON and cut in half for the truncated
    // case.
    const std::string grey = GreyPng(2, 2, 8, {0, 1, 2, 3});
    struct Case {
        const char* what;
        std::string png; // written as Scenery/Seabed.png unless empty
        const char* json;
        const char* mention;
    };
    const char* kPlain = R"({"heightMap": "Seabed.png", "size": [20, 20], "heightScale": 1})";
    const Case cases[] = {
        {"missing file", "", kPlain, "/heightMap: cannot read"},
        {"not a PNG", "GIF89a", kPlain, "/heightMap: "},
        {"truncated", grey.substr(0, grey.size() / 2), kPlain, "bad PNG data"},
        {"colour", std::string(colour.bytes.begin(), colour.bytes.end()), kPlain, "a colour PNG; expected greyscale"},
        {"not square", GreyPng(3, 2, 8, {0, 0, 0, 0, 0, 0}), kPlain, "is 3 x 2; a height map is square"},
        {"one pixel", GreyPng(1, 1, 8, {0}), kPlain, "is 1 x 1"},
        {"outside the folder", grey, R"({"heightMap": "../Seabed.png", "size": [20, 20], "heightScale": 1})",
         "/heightMap: '../Seabed.png' is not a path inside"},
        {"absolute path", grey, R"({"heightMap": "/etc/passwd", "size": [20, 20], "heightScale": 1})",
         "/heightMap: '/etc/passwd' is not a path inside"},
        {"also heights", grey,
         R"({"heightMap": "Seabed.png", "size": [20, 20], "heightScale": 1, "heights": [[0, 0], [0, 0]]})",
         "/heights: a terrain takes its heights from heightMap or heights"},
        {"no size", grey, R"({"heightMap": "Seabed.png", "heightScale": 1})", "/size"},
        {"map not a string", grey, R"({"heightMap": 3, "size": [20, 20], "heightScale": 1})", "/heightMap"},
    };
    // The map is the terrain's, not also a texture to check: an image that does not decode is the terrain's fault.
    dir.Write("Scenery/A.png", "GIF89a");
    dir.Write("Scenery/Ground.terrain.json", R"({"heightMap": "A.png", "size": [20, 20], "heightScale": 1})");
    // Searching backwards from position 0 can match only there, so this asks whether the error
    // begins with "Terrain ".
    EXPECT_EQ(ErrorOf().rfind("Terrain ", 0), 0u) << ErrorOf();
    // The cases below name another image, so A.png would stay behind as a file that no terrain
    // claims and that does not decode.
    std::filesystem::remove(dir.Path() / "Scenery/A.png");

    for (const Case& c : cases) {
        // Needed for the missing file case and harmless when there is no map yet, as remove then
        // just returns false.
        std::filesystem::remove(dir.Path() / "Scenery/Seabed.png");
        if (!c.png.empty()) dir.Write("Scenery/Seabed.png", c.png);
        dir.Write("Scenery/Ground.terrain.json", c.json);
        const std::string error = ErrorOf();
        EXPECT_NE(error.find("Ground.terrain.json"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.mention), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line, not " << error;
    }
}

// Covers grids without a single cell, where the spacing size / (resolution - 1) cannot be used.
TEST_F(PackTerrain, HeightmapOfOneSampleIsFlatAndOfNoneIsZero) {
    Terrain* plain = engine.CreateObject("Plain")->AddComponent<Terrain>();
    // A terrain that was given no heights answers 0 at any point asked here.
    EXPECT_EQ(plain->SampleHeight({1, 0, 1}), 0.0f);
    plain->SetHeightmapResolution(1);
    plain->SetSize({10, 4, 10});
    plain->SetHeights({0.5f});
    // One sample of 0.5 at height scale 4 gives 2, even at x = -7, outside the terrain's width.
    EXPECT_EQ(plain->SampleHeight({-7, 0, 3}), 2.0f);
}

} // namespace
