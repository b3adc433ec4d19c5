/*
 * Assembles a content folder into a bundle and checks what was packed: through the bundle's index,
 * by loading the assets back in the engine, or by the text of the error. The helpers write source
 * files under "Common", Assemble turns them into a bundle in memory, and Index writes that to
 * out/common and reads its index again. The test that loads assets opens the same written file, so
 * it has to call Index first. The last test is a table of faulty sources, each in a freshly made
 * folder, with the parts its message must contain.
 */
#include "app/ShellComponents.h"
#include "backends/PngJpegImageCodec.h"
#include "backends/SdlTtfFontEngine.h"
#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/bundle/BundleArchive.h"
#include "engine/bundle/BundleIndex.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/template/ObjectTemplate.h"
#include "support/FontFiles.h"
#include "support/TestPaths.h"
#include "tools/BundleAssembler.h"
#include "tools/ContentCatalogue.h"
#include "tools/PackError.h"

#include "tools/AssemblyFixture.h"

#include <gtest/gtest.h>

using namespace lumbera;
using namespace lumbera::test;

namespace {

// A bundle folder "Common" in a temp content folder (other bundle folders beside it for references), assembled
// with the shell's components known.
class PackBundleAssembler : public AssemblyFixture {
protected:
    void Png(const std::string& file, int width, int height) {
        // Four bytes per pixel, so a 6 x 3 image takes 72. The cast comes first so that the
        // product is worked out in size_t and not in int.
        auto encoded = codec.EncodePng({width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0xff)});
        dir.Write("Common/" + file, std::string(encoded.bytes.begin(), encoded.bytes.end()));
    }
    AssembledBundle Assemble() { return AssembleBundle("common"); }
    std::string ErrorOf() { return AssemblyErrorOf("common"); }
    // The index of the written bundle.
    BundleIndex Index(const AssembledBundle& assembled) {
        // Uses EXPECT throughout because ASSERT only works in functions that return void. A failed
        // step is reported and the next ones still run.
        std::string error;
        auto path = dir.Path() / "out/common";
        EXPECT_TRUE(assembled.writer.Write(path, error)) << error;
        auto archive = BundleArchive::Open(path.string(), error);
        std::string json;
        // The test for a null archive comes first, so a file that did not open is reported here
        // and not read through a null pointer.
        EXPECT_TRUE(archive && archive->Read(BundleIndex::kFileName, json, error)) << error;
        auto index = BundleIndex::Parse(json, error);
        EXPECT_TRUE(index) << error;
        // An empty index lets the caller go on after a failure without touching an absent value.
        return index ? *index : BundleIndex{};
    }
};

TEST_F(PackBundleAssembler, ImagesGetOneWholeSpriteUnlessTheyListTheirs) {
    // No list goes with this image, so it gets one sprite with its own name that covers all 6 x 3
    // pixels, with the pivot in the middle.
    Png("Icon.png", 6, 3);
    Png("Coins.png", 8, 4);
    // Two halves of 4 x 4 side by side fill the 8 x 4 image. Copper sets a pivot and a border,
    // while Gold leaves both out and so shows the default border. As there is a list, no sprite
    // called "Coins" is made.
    dir.Write("Common/Coins.sprites.json",
              R"({"sprites": [{"name": "Gold", "rect": [0, 0, 4, 4]}, {"name": "Copper", "rect": [4, 0, 4, 4],
                  "pivot": [0, 0], "border": [1, 0, 2, 3]}]})");
    dir.Write("Common/Hello.txt", "hi");
    auto assembled = Assemble();
    EXPECT_EQ(assembled.assets, 6u); // 2 textures, 3 sprites, 1 text; the sprite list is no asset of its own
    auto index = Index(assembled);
    std::vector<std::string> sprites;
    for (const auto& a : index.assets) {
        if (a.kind != AssetKind::Sprite) continue;
        // Ties the sprite to its texture in one string, such as "Gold<Coins>", so that one
        // comparison covers both.
        sprites.push_back(a.name + "<" + a.texture + ">");
        if (a.name == "Icon") {
            EXPECT_EQ(a.rect, (Rect{0, 0, 6, 3}));
            EXPECT_EQ(a.pivot, glm::vec2(0.5f, 0.5f));
        }
        if (a.name == "Copper") {
            EXPECT_EQ(a.pivot, glm::vec2(0, 0));
            EXPECT_EQ(a.border, glm::vec4(1, 0, 2, 3));
        }
        if (a.name == "Gold") {
            EXPECT_EQ(a.border, glm::vec4(0));
        }
    }
    // Sorted so that the order in the index does not matter. The comparison also catches a missing
    // sprite, for which the checks in the loop would simply not have run.
    std::sort(sprites.begin(), sprites.end());
    EXPECT_EQ(sprites, (std::vector<std::string>{"Copper<Coins>", "Gold<Coins>", "Icon<Icon>"}));
}

// References to assets of the template's own bundle and of others pass when the assets are there; fonts that
// open are packed as fonts.
TEST_F(PackBundleAssembler, TemplatesMayReferToAssetsOfAnyBundleOfTheContent) {
    Png("Icon.png", 4, 4);
    // Written by hand because Png only writes to Common; 4 x 4 pixels of 4 bytes are 64.
    auto coins = codec.EncodePng({4, 4, std::vector<uint8_t>(64, 0xff)});
    // The folder UI/Icons is the bundle "ui/icons", the name the template uses below.
    dir.Write("UI/Icons/Coins.png", std::string(coins.bytes.begin(), coins.bytes.end()));
    dir.Write("UI/Icons/Coins.sprites.json", R"({"sprites": [{"name": "Gold", "rect": [0, 0, 2, 2]}]})");
    dir.Write("Common/Title.ttf", LatinFontBytes());
    // A reference without "bundle" means the template's own bundle, as for Title and Icon. Gold
    // names another one, which has to be in the content but is not itself assembled here.
    dir.Write("Common/W.template.json", R"({"name": "W", "children": [
        {"name": "L", "components": [{"type": "Text", "fields": {"font": {"asset": "Title"}}}]},
        {"name": "I", "components": [{"type": "Image", "fields": {"sprite": {"asset": "Icon"}}}]},
        {"name": "G", "components": [{"type": "Image", "fields": {"sprite": {"asset": "Gold", "bundle": "ui/icons"}}}]}
    ]})");
    auto assembled = Assemble();
    auto index = Index(assembled);
    auto font = std::find_if(index.assets.begin(), index.assets.end(), [](const auto& a) { return a.name == "Title"; });
    // Has to stop the test here, as the lines below read through the iterator.
    ASSERT_NE(font, index.assets.end());
    EXPECT_EQ(font->kind, AssetKind::Font);
    EXPECT_EQ(font->file, "Title.ttf");
}

TEST_F(PackBundleAssembler, MeshesAndMaterialsPackAndLoadFromTheBundle) {
    Png("Scales.png", 2, 2);
    // The mesh and the material are both called Fish, so the loads below have to give the type as
    // well. Normals are left out on purpose, to see that they stay empty.
    dir.Write("Common/Fish.mesh.json", R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2],
        "colors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1]], "uv": [[0, 0], [1, 0], [0, 1]]})");
    dir.Write("Common/Fish.mat.json", R"({"shader": "Unlit/Texture", "colors": {"_Color": [1, 0.5, 0.25, 1]},
        "floats": {"_Cutoff": 0.5}, "textures": {"_MainTex": {"asset": "Scales"}}})");
    dir.Write("Common/W.template.json", R"({"name": "W", "components": [
        {"type": "MeshFilter", "fields": {"mesh": {"asset": "Fish"}}},
        {"type": "MeshRenderer", "fields": {"materials": [{"asset": "Fish"}], "lightmapIndex": 2,
         "lightmapScaleOffset": [0.5, 0.5, 0.25, 0]}}]})");
    auto assembled = Assemble();
    // Called for what it does rather than for its result: it writes out/common, which is opened
    // just below.
    auto index = Index(assembled);
    engine.GetServices().imageCodec.Wire(std::make_shared<PngJpegImageCodec>()); // for the material's texture
    ResourceBundle* bundle = ResourceBundle::Open(engine, (dir.Path() / "out/common").string(), "common");
    ASSERT_NE(bundle, nullptr);

    // The cast relies on the type passed to LoadAsset, so the two have to name the same class.
    auto* mesh = static_cast<Mesh*>(bundle->LoadAsset("Fish", Mesh::StaticType()));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->VertexCount(), 3);
    EXPECT_EQ(mesh->Triangles(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mesh->Colors()[1], glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(mesh->Uv()[2], glm::vec2(0, 1));
    EXPECT_TRUE(mesh->Normals().empty());

    auto* material = static_cast<Material*>(bundle->LoadAsset("Fish", Material::StaticType()));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->Shader(), "Unlit/Texture");
    // Color reads the "_Color" entry and MainTexture the "_MainTex" one. The numbers 1, 0.5 and
    // 0.25 have exact binary forms, so plain equality is enough.
    EXPECT_EQ(material->Color(), glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(material->GetFloat("_Cutoff"), 0.5f);
    ASSERT_NE(material->MainTexture(), nullptr);
    EXPECT_EQ(material->MainTexture()->Name(), "Scales");

    auto* tpl = static_cast<ObjectTemplate*>(bundle->LoadAsset("W", ObjectTemplate::StaticType()));
    ASSERT_NE(tpl, nullptr);
    SceneObject* made = tpl->Instantiate();
    ASSERT_NE(made, nullptr);
    // The same pointers as loaded above, not just equal contents: a template's references lead to
    // the bundle's one loaded asset and not to a second copy.
    EXPECT_EQ(made->GetComponent<MeshFilter>()->SharedMesh(), mesh);
    auto* renderer = made->GetComponent<MeshRenderer>();
    // The template gives a list of materials, and this is its first entry.
    EXPECT_EQ(renderer->SharedMaterial(), material);
    EXPECT_EQ(renderer->LightmapIndex(), 2);
    EXPECT_EQ(renderer->LightmapScaleOffset(), glm::vec4(0.5f, 0.5f, 0.25f, 0));
}

TEST_F(PackBundleAssembler, FaultsNameTheFileAndWhere) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> texts; // besides Icon.png (4 x 4)
        // Pieces that must all appear in the message, in no set order. Where the path and the
        // reason stand in one string, they also have to follow each other directly.
        std::vector<std::string> mentions;
    };
    // Most rows miss a limit narrowly. A rect 5 wide does not fit a 4 x 4 image; borders of 2 and
    // 3 make 5 on a width of 4; index 3 is one past the last of three vertices; two indices are
    // one short of a triangle. Bone index 1 is refused with a single bind pose although its weight
    // is 0. Plate.obj holds only the object Plate, so 'Plate/Rim' is not found.
    const Case cases[] = {
        {"sheet not JSON", {{"Icon.sprites.json", "{"}}, {"Icon.sprites.json", "invalid JSON"}},
        {"sheet rect outside",
         {{"Icon.sprites.json", R"({"sprites": [{"name": "A", "rect": [0, 0, 5, 4]}]})"}},
         {"Icon.sprites.json", "/sprites/0/rect", "4 x 4"}},
        {"sheet border wider than its rect",
         {{"Icon.sprites.json", R"({"sprites": [{"name": "A", "rect": [0, 0, 4, 4], "border": [2, 0, 3, 0]}]})"}},
         {"Icon.sprites.json", "/sprites/0/border", "wider or taller"}},
        {"sheet border negative",
         {{"Icon.sprites.json", R"({"sprites": [{"name": "A", "rect": [0, 0, 4, 4], "border": [0, -1, 0, 0]}]})"}},
         {"/sprites/0/border"}},
        {"sheet rect empty",
         {{"Icon.sprites.json", R"({"sprites": [{"name": "A", "rect": [1, 1, 0, 2]}]})"}},
         {"/sprites/0/rect"}},
        // Other.png's whole sprite "Other" and Icon's listed "Other" would share one name.
        {"sprite made twice",
         {{"Icon.sprites.json", R"({"sprites": [{"name": "Other", "rect": [0, 0, 1, 1]}]})"}},
         {"Sprite 'Other'", "made twice"}},
        {"broken image", {{"Broken.png", "\x89PNG not really"}}, {"Broken.png"}},
        {"template",
         {{"W.template.json", R"({"name": "W", "components": [{"type": "Delay", "fields":
            {"delayTime": [1]}}]})"}},
         {"W.template.json", "/components/0/fields/delayTime"}},
        {"broken font", {{"Title.ttf", BrokenFontBytes()}}, {"Font", "Title.ttf", "not a TrueType or OpenType font"}},
        {"asset of the own bundle missing",
         {{"W.template.json", R"({"name": "W", "children": [{"name": "L", "components": [{"type": "Text",
            "fields": {"font": {"asset": "Title"}}}]}]})"}},
         {"Template 'W' in bundle 'common'", "W.template.json", "/children/0/components/0/fields/font",
          "no font 'Title' in bundle 'common'"}},
        {"asset of the wrong kind", // Icon is a texture and a sprite, not a font
         {{"W.template.json", R"({"name": "W", "components": [{"type": "Text", "fields":
            {"font": {"asset": "Icon"}}}]})"}},
         {"/components/0/fields/font: no font 'Icon' in bundle 'common'"}},
        {"asset of another bundle missing",
         {{"W.template.json", R"({"name": "W", "components": [{"type": "Image", "fields":
            {"sprite": {"asset": "Silver", "bundle": "UI/Icons"}}}]})"}},
         {"/components/0/fields/sprite: no sprite 'Silver' in bundle 'UI/Icons'"}},
        {"bundle missing",
         {{"W.template.json", R"({"name": "W", "components": [{"type": "Image", "fields":
            {"sprite": {"asset": "Gold", "bundle": "ui/nowhere"}}}]})"}},
         {"/components/0/fields/sprite: no bundle 'ui/nowhere' in the content"}},
        {"mesh vertex of two numbers",
         {{"Fish.mesh.json", R"({"vertices": [[0, 0, 0], [1, 0]]})"}},
         {"Mesh", "Fish.mesh.json", "/vertices/1: expected an array of 3 numbers"}},
        {"mesh colours shorter than vertices",
         {{"Fish.mesh.json", R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "colors": [[1, 1, 1, 1]]})"}},
         {"Fish.mesh.json", "/colors: 1 entries for 3 vertices"}},
        {"mesh index out of range",
         {{"Fish.mesh.json", R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 3]})"}},
         {"Fish.mesh.json", "/triangles/2: 3 is not a vertex index (3 vertices)"}},
        {"mesh triangle short of an index",
         {{"Fish.mesh.json", R"({"vertices": [[0, 0, 0], [1, 0, 0]], "triangles": [0, 1]})"}},
         {"/triangles: 2 indices, not three per triangle"}},
        {"mesh without vertices", {{"Fish.mesh.json", R"({"triangles": []})"}}, {"/vertices: expected an array"}},
        {"mesh bone index past its bind poses",
         {{"Fish.mesh.json", R"({"vertices": [[0, 0, 0]], "boneIndices": [[0, 1, 0, 0]], "boneWeights": [[1, 0, 0, 0]],
            "bindPoses": [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]]})"}},
         {"/boneIndices/0/1: 1 is not a bone index (1 bind poses)"}},
        {"mesh bone weights without indices",
         {{"Fish.mesh.json", R"({"vertices": [[0, 0, 0]], "boneWeights": [[1, 0, 0, 0]]})"}},
         {"/boneWeights: boneIndices and boneWeights come together"}},
        {"template mesh of a model the content lacks",
         {{"W.template.json", R"({"name": "W", "components": [{"type": "MeshFilter", "fields":
            {"mesh": {"asset": "Plate/Rim"}}}]})"},
          {"Plate.obj", "o Plate\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"}},
         {"/components/0/fields/mesh: no mesh 'Plate/Rim' in bundle 'common'"}},
        {"material colour of three numbers",
         {{"Fish.mat.json", R"({"colors": {"_Color": [1, 1, 1]}})"}},
         {"Material", "Fish.mat.json", "/colors/_Color: expected an array of 4 numbers"}},
        {"material texture missing",
         {{"Fish.mat.json", R"({"textures": {"_MainTex": {"asset": "Scales"}}})"}},
         {"Fish.mat.json", "/textures/_MainTex: no texture 'Scales' in bundle 'common'"}},
        {"material texture bundle missing",
         {{"Fish.mat.json", R"({"textures": {"_MainTex": {"asset": "Icon", "bundle": "ui/nowhere"}}})"}},
         {"/textures/_MainTex: no bundle 'ui/nowhere' in the content"}},
        {"template material missing",
         {{"W.template.json", R"({"name": "W", "components": [{"type": "MeshRenderer", "fields":
            {"materials": [{"asset": "Fish"}]}}]})"}},
         {"/components/0/fields/materials/0: no material 'Fish' in bundle 'common'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before wrote, so that a single fault is present at a time. UI/Icons
        // lies outside this folder and stays.
        std::filesystem::remove_all(dir.Path() / "Common");
        // The rect and border rows count on this size. The image also gives a texture and a sprite
        // called Icon, which the row asking for a font of that name needs.
        Png("Icon.png", 4, 4);
        // Its whole-image sprite "Other" is what the "sprite made twice" row collides with.
        Png("Other.png", 2, 2);
        // Makes the bundle exist without a sprite, so that the 'Silver' row fails on the asset and
        // not on the bundle. That row writes "UI/Icons", which is found regardless of case and
        // repeated in the message as written.
        dir.Write("UI/Icons/Readme.txt", "the bundle ui/icons, without sprites");
        // Comes after the images, so a row's sprite list joins the Icon.png that is already there.
        for (const auto& [file, text] : c.texts) dir.Write("Common/" + file, text);
        std::string error = ErrorOf();
        // An empty error means that the faulty source was accepted; the test stops there, with the
        // case named by the trace.
        ASSERT_NE(error, "");
        EXPECT_EQ(error.find('\n'), std::string::npos);
        // A missing piece does not end the loop, so one run shows everything that a message lacks.
        for (const auto& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << m << " in " << error;
    }
}

} // namespace
