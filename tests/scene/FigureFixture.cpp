/*
 * Builds a content package on disk and an engine that loads from it, so that tests get their
 * figures through bundles, a manifest and the resource manager. The constructor wires the image
 * codec, content, component types and entry script; nothing is packed yet. Template() only
 * collects JSON, and Boot() writes it with the fixed atlas, skeletons and showcase before it
 * creates the GameMgr object. Spawn() therefore belongs after Boot(), and a template must be added
 * before it. Playing() reads back what a spawned skeleton is doing.
 */
#include "FigureFixture.h"

#include "app/ShellComponents.h"
#include "backends/PngJpegImageCodec.h"
#include "content/ContentSetup.h"
#include "content/ResourceMgr.h"
#include "core/GameMgr.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/scene/Screen.h"
#include "tools/BundleWriter.h"

#include <array>

namespace lumbera::test {

namespace {

// Four 2 x 2 sprites side by side: red, green, blue, white.
std::string AtlasPng() {
    const std::array<std::array<uint8_t, 4>, 4> colours{
        {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}};
    PixelImage image{8, 2, {}};
    // Pixels go in row by row, and x / 2 picks the colour: x = 5 gives index 2, blue. Both rows
    // are alike, so the sprites look the same whichever row counts as the top one.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            for (uint8_t v : colours[size_t(x / 2)]) image.rgba.push_back(v);
    ImageEncodeResult png = PngJpegImageCodec().EncodePng(image);
    // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function returning
    // void.
    EXPECT_TRUE(png.Ok()) << png.error;
    return {png.bytes.begin(), png.bytes.end()};
}

// The names must keep the order of the colours in AtlasPng(), because only the position ties them
// together: "Blue" is i = 2, so its rectangle starts at x = 4, where the blue pixels begin.
void AddAtlas(BundleWriter& writer) {
    writer.AddFileAsset("Atlas", AssetKind::Texture, "Atlas.png", AtlasPng());
    const char* names[] = {"Red", "Green", "Blue", "White"};
    for (int i = 0; i < 4; ++i) writer.AddSprite(names[i], "Atlas", Rect{float(2 * i), 0, 2, 2});
}

// The gun showcase: a camera with its picture source over a blue clear, looking at the dragons "Dragon_3" to
// "Dragon_5" (a red, a green and a white square of 2 x 2 units at the showcase's centre); the actor "Pilot"
// wears a figure.
const char* kShowcase = R"({ "name": "UI3DGunSelect", "components": [ { "type": "Transform" } ], "children": [
  { "name": "ShowCamera", "components": [
      { "type": "Transform", "fields": { "localPosition": [0, 0, -10] } },
      { "type": "Camera", "fields": { "orthographic": true, "orthographicSize": 2, "clearFlags": 2,
                                      "backgroundColor": [0, 0, 1, 1] } },
      { "type": "BgTextrue", "fields": { "width": 64, "height": 64 } } ] },
  { "name": "Dragon_3", "components": [ { "type": "Transform" },
      { "type": "SkeletonAnimation", "fields": { "skeletonData": { "asset": "Dragon", "bundle": "figures" },
                                                 "initialSkinName": "red" } } ] },
  { "name": "Dragon_4", "components": [ { "type": "Transform" },
      { "type": "SkeletonAnimation", "fields": { "skeletonData": { "asset": "Dragon", "bundle": "figures" },
                                                 "initialSkinName": "green" } } ] },
  { "name": "Dragon_5", "components": [ { "type": "Transform" },
      { "type": "SkeletonAnimation", "fields": { "skeletonData": { "asset": "Dragon", "bundle": "figures" },
                                                 "initialSkinName": "white" } } ] },
  { "name": "Pilot", "components": [ { "type": "Transform", "fields": { "localPosition": [50, 0, 0] } },
      { "type": "SkeletonAnimation", "fields": { "skeletonData": { "asset": "Figure", "bundle": "figures" } } },
      { "type": "SpineSkinControll" } ] } ] })";

} // namespace

FigureFixture::FigureFixture() {
    engine.GetServices().imageCodec.Wire(std::make_shared<PngJpegImageCodec>());
    SetUpContent(engine);
    RegisterShellComponents(engine.ComponentTypes());
    engine.Singleton<Screen>().SetSize(720, 1280);
    // Main has an empty body, so this script adds nothing to the scene; what a test sees comes
    // from its own templates and calls.
    Script("Main.lua", "function Main() end");
}

// The hair and weapon slots show setup attachments "hair" and "weapon" of the skin worn; hair1 is red, hair2
// green, hair3 white, weapon1 blue, weapon2 white. "body" is in the default skin.
const char* FigureFixture::FigureJson() {
    // Sprite values are the names given in AddAtlas(). Each hair skin fills only the hair slot and
    // each weapon skin only the weapon slot, so one of each can be combined without a clash.
    // "idle" has the same angle at both keys: it lasts 1 s and leaves the pose still, while
    // "attack" turns the hand by 90 degrees in 0.5 s.
    return R"({
  "bones": [{"name": "root"}, {"name": "head", "parent": "root", "y": 2}, {"name": "hand", "parent": "root", "x": 1}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"},
            {"name": "hair", "bone": "head", "attachment": "hair"},
            {"name": "weapon", "bone": "hand", "attachment": "weapon"}],
  "skins": {
    "default": {"body": {"body": {"sprite": "White"}}},
    "hair1": {"hair": {"hair": {"sprite": "Red"}}},
    "hair2": {"hair": {"hair": {"sprite": "Green"}}},
    "hair3": {"hair": {"hair": {"sprite": "White"}}},
    "weapon1": {"weapon": {"weapon": {"sprite": "Blue"}}},
    "weapon2": {"weapon": {"weapon": {"sprite": "White"}}}},
  "animations": {"idle": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 0}]}}},
                 "attack": {"bones": {"hand": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}]}}}}
})";
}

// One 2 x 2 square "body" whose colour the skins red, green, white pick; each named animation lasts 1 s.
const char* FigureFixture::DragonJson() {
    // There is no default skin here, so the body's attachment exists only in the three colour
    // skins. "walk", "walk2" and "idle" hold one value and differ by name alone; "left" and
    // "right" turn by 10 degrees in opposite directions, "feilong1" rises by 1 and "animation"
    // doubles the width.
    return R"({
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
  "skins": {
    "red": {"body": {"body": {"sprite": "Red", "width": 2, "height": 2}}},
    "green": {"body": {"body": {"sprite": "Green", "width": 2, "height": 2}}},
    "white": {"body": {"body": {"sprite": "White", "width": 2, "height": 2}}}},
  "animations": {
    "walk": {"bones": {"root": {"translate": [{"time": 0, "x": 0}, {"time": 1, "x": 0}]}}},
    "walk2": {"bones": {"root": {"translate": [{"time": 0, "x": 0}, {"time": 1, "x": 0}]}}},
    "left": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}}},
    "right": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": -10}]}}},
    "idle": {"bones": {"root": {"translate": [{"time": 0, "y": 0}, {"time": 1, "y": 0}]}}},
    "feilong1": {"bones": {"root": {"translate": [{"time": 0, "y": 0}, {"time": 1, "y": 1}]}}},
    "animation": {"bones": {"root": {"scale": [{"time": 0, "x": 1}, {"time": 1, "x": 2}]}}}}
})";
}

// Only stored here. Boot() goes through the list once, so a template added later never reaches the
// bundle.
void FigureFixture::Template(const std::string& name, const std::string& json) { templates_.emplace_back(name, json); }

// A failed ASSERT leaves only this function: the test body goes on, without a GameMgr, unless it
// checks for the fatal failure itself.
void FigureFixture::Boot() {
    std::string error;
    BundleWriter figures("figures");
    // The skeletons name their sprites without a bundle and are packed together with them; the
    // showcase sits in another bundle and has to name "figures" in each skeleton reference.
    AddAtlas(figures);
    figures.AddFileAsset("Figure", AssetKind::Skeleton, "Figure.skeleton.json", FigureJson());
    figures.AddFileAsset("Dragon", AssetKind::Skeleton, "Dragon.skeleton.json", DragonJson());
    for (const auto& [name, json] : templates_)
        figures.AddFileAsset(name, AssetKind::Template, name + ".template.json", json);
    ASSERT_TRUE(figures.Write(package.Path() / "StreamingAssets" / "figures", error)) << error;
    BundleWriter showcase("ui/ui3dgunselect");
    showcase.AddFileAsset("UI3DGunSelect", AssetKind::Template, "UI3DGunSelect.template.json", kShowcase);
    ASSERT_TRUE(showcase.Write(package.Path() / "StreamingAssets" / "ui" / "ui3dgunselect", error)) << error;
    BundleWriter manifest(std::string(BundleManifest::kBundleName));
    // The second entry lists "figures" as a dependency of the showcase, whose dragons and pilot
    // use the skeletons "Dragon" and "Figure" from there. The bundle names must match those given
    // to the writers above.
    manifest.AddManifest(BundleManifestData{{{"figures", {}}, {"ui/ui3dgunselect", {"figures"}}}, {}});
    ASSERT_TRUE(manifest.Write(package.Path() / "StreamingAssets" / BundleManifest::kBundleName, error)) << error;
    // Created last, when the bundles and the manifest are all on disk.
    engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    engine.Step(0.02); // starts the script host
}

// A failed load is recorded but does not stop the test; the caller gets null and must check it
// before use.
SceneObject* FigureFixture::Spawn(const std::string& name) {
    SceneObject* o = ResourceMgr::Instance(engine).LoadGameObject("figures", name);
    EXPECT_NE(o, nullptr) << name;
    return o;
}

// A null skeleton, a missing state and an empty track 0 all give "", so the result alone does not
// tell them apart.
std::string FigureFixture::Playing(SkeletonAnimation* skeleton) {
    SkeletonAnimationState* state = skeleton ? skeleton->AnimationState() : nullptr;
    SkeletonTrackEntry* entry = state ? state->GetCurrent(0) : nullptr;
    return entry ? entry->AnimationName() : "";
}

} // namespace lumbera::test
