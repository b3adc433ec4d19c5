// Scene templates that carry their baked light maps: every copy installs them as the engine's list and points
// its renderers back at their parts; a snapshot taken at run time is stored through the template writer in a
// real bundle and comes back on every copy.
#include "ContentFixture.h"

#include "content/ContentComponents.h"
#include "content/SceneLightmapData.h"
#include "core/GameMgr.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/template/ObjectTemplate.h"
#include "engine/template/TemplateWriter.h"

using namespace lumbera;
using lumbera::test::ContentFixture;
using lumbera::test::Folder;

namespace {

// Destroys its target at once when it is created: a component made before the snapshot that takes a recorded
// renderer away.
class DropOnAwake : public Component {
    LUMBERA_TYPE(DropOnAwake, Component)
public:
    using Component::Component;
    // DestroyImmediate matters here: a destruction put off to the end of the frame would leave the
    // renderer in place when the snapshot, the next component of the same object, is created.
    void Awake() override {
        if (SceneObject* o = target.Get()) GetEngine().DestroyImmediate(o);
    }
    bool Steps() const override { return false; }
    // Filled from the template field "target", under the name SetUp registers; kWreck points it at
    // Lost.
    Ref<SceneObject> target;
};

// References are paths below the template's root, and each lightmapIndex counts into lightmapCache
// from 0: Seabed uses LightB (1), Rock and the ground use LightA (0). Every part has its own scale
// and offset, so a mix-up between parts shows.
const char* kSea = R"({"name": "Sea", "components": [
    {"type": "SceneLightmapData", "fields": {
        "m_RendererInfo": [
            {"renderer": {"ref": "Seabed", "component": "MeshRenderer"}, "lightmapIndex": 1,
             "lightmapOffsetScale": [0.5, 0.5, 0.25, 0]},
            {"renderer": {"ref": "Reef/Rock", "component": "MeshRenderer"}, "lightmapIndex": 0,
             "lightmapOffsetScale": [1, 1, 0, 0]}],
        "lightmapCache": [{"asset": "LightA"}, {"asset": "LightB"}],
        "lightmapsMode": 1,
        "terrain": {"ref": "Ground", "component": "Terrain"},
        "terrainRendererInfo": {"lightmapIndex": 0, "lightmapOffsetScale": [0.25, 0.25, 0.5, 0.5]}}}],
  "children": [
    {"name": "Seabed", "components": [{"type": "MeshRenderer"}]},
    {"name": "Reef", "children": [{"name": "Rock", "components": [{"type": "MeshRenderer"}]}]},
    {"name": "Ground", "components": [{"type": "Terrain"}]}]})";

// The same snapshot on the other scene's single light map.
const char* kBay = R"({"name": "Bay", "components": [
    {"type": "SceneLightmapData", "fields": {
        "m_RendererInfo": [{"renderer": {"ref": "Sand", "component": "MeshRenderer"}, "lightmapIndex": 0}],
        "lightmapCache": [{"asset": "LightC"}], "lightmapsMode": 0}}],
  "children": [{"name": "Sand", "components": [{"type": "MeshRenderer"}]}]})";

// A component made before the snapshot destroys Lost; a record without a renderer names none.
const char* kWreck = R"({"name": "Wreck", "components": [
    {"type": "DropOnAwake", "fields": {"target": {"ref": "Lost"}}},
    {"type": "SceneLightmapData", "fields": {
        "m_RendererInfo": [
            {"renderer": {"ref": "Lost", "component": "MeshRenderer"}, "lightmapIndex": 0},
            {"renderer": null, "lightmapIndex": 0},
            {"renderer": {"ref": "Kept", "component": "MeshRenderer"}, "lightmapIndex": 0,
             "lightmapOffsetScale": [2, 2, 0, 0]}],
        "lightmapCache": [{"asset": "LightA"}]}}],
  "children": [
    {"name": "Lost", "components": [{"type": "MeshRenderer"}]},
    {"name": "Kept", "components": [{"type": "MeshRenderer"}]}]})";

// The fixture packs three light maps and three scene templates into one bundle. The tests make
// copies through the resource manager, then compare the engine-wide light map list and the values
// on each copy's renderers with what the template recorded.
class SceneLightmapDataTest : public ContentFixture {
protected:
    void SetUp() override {
        RegisterRenderComponents(engine.ComponentTypes());
        RegisterContentComponents(engine.ComponentTypes());
        // The component types and their field names must be registered before a template that uses
        // them is loaded.
        engine.ComponentTypes().Register<DropOnAwake>(Fields<DropOnAwake>().Reference<&DropOnAwake::target>("target"));
        // The manifest already lists scene/snap, although only the saved-snapshot test writes that
        // bundle.
        Manifest(Folder::Package, {{"scene/sea", {}}, {"scene/snap", {}}});
        BundleWriter sea("scene/sea");
        // The templates name their light maps without a bundle, so the textures are packed beside
        // them under exactly these names.
        for (const char* name : {"LightA", "LightB", "LightC"})
            sea.AddFileAsset(name, AssetKind::Texture, std::string(name) + ".png", Png(2, 2));
        sea.AddFileAsset("Sea", AssetKind::Template, "Sea.template.json", kSea);
        sea.AddFileAsset("Bay", AssetKind::Template, "Bay.template.json", kBay);
        sea.AddFileAsset("Wreck", AssetKind::Template, "Wreck.template.json", kWreck);
        Save(Folder::Package, sea);
    }

    // The tests compare textures by address. That works because the manager and the templates hand
    // out the same object for one asset while the bundle is open.
    Texture* Light(const char* name) { return Mgr().LoadTexture("scene/sea", name); }
    // Gives the colour maps of the engine's list in index order. An empty slot stays in the result
    // as null, so both the size and the positions can be checked.
    std::vector<Texture*> Installed() {
        std::vector<Texture*> out;
        for (const LightmapData& d : LightmapSettings::Of(engine).Lightmaps()) out.push_back(d.lightmapColor.Get());
        return out;
    }
    // Null when either the object or its renderer is missing.
    static MeshRenderer* RendererAt(SceneObject& root, const char* path) {
        SceneObject* o = root.Find(path);
        return o ? o->GetComponent<MeshRenderer>() : nullptr;
    }
    // Exact comparison of the floats is fine here: the tests use values such as 0.125, 0.25 and 3,
    // which binary floats hold without rounding.
    static void ExpectPart(const Renderer& r, int index, glm::vec4 scaleOffset) {
        EXPECT_EQ(r.LightmapIndex(), index) << r.GetSceneObject().Name();
        EXPECT_EQ(r.LightmapScaleOffset(), scaleOffset) << r.GetSceneObject().Name();
    }
};

TEST_F(SceneLightmapDataTest, EveryCopyInstallsItsLightMapsAndTheNextSceneReplacesThem) {
    SceneObject* first = Mgr().LoadGameObject("scene/sea", "Sea");
    SceneObject* second = Mgr().LoadGameObject("scene/sea", "Sea");
    ASSERT_TRUE(first && second);
    for (SceneObject* copy : {first, second}) {
        ExpectPart(*RendererAt(*copy, "Seabed"), 1, {0.5f, 0.5f, 0.25f, 0.0f});
        ExpectPart(*RendererAt(*copy, "Reef/Rock"), 0, {1, 1, 0, 0});
        auto* terrain = copy->Find("Ground")->GetComponent<Terrain>();
        EXPECT_EQ(terrain->LightmapIndex(), 0);
        EXPECT_EQ(terrain->LightmapScaleOffset(), glm::vec4(0.25f, 0.25f, 0.5f, 0.5f));
        auto* data = copy->GetComponent<SceneLightmapData>();
        // A reference in the template must lead to the part of the copy it belongs to, not to one
        // shared by both copies.
        EXPECT_EQ(data->GetTerrain(), terrain) << "the copy's own terrain";
        // The template gives only lightmapCache; the records that the engine needs are made from
        // it when the copy is created.
        ASSERT_EQ(data->Lightmaps().size(), 2u) << "the records built from the cache";
        EXPECT_EQ(data->Lightmaps()[1].lightmapColor.Get(), Light("LightB"));
    }
    // Two copies were made, yet the list has two entries and not four: each copy installs the
    // whole list anew.
    EXPECT_EQ(Installed(), (std::vector<Texture*>{Light("LightA"), Light("LightB")}));
    EXPECT_EQ(LightmapSettings::Of(engine).Mode(), LightmapsMode::CombinedDirectional);

    SceneObject* bay = Mgr().LoadGameObject("scene/sea", "Bay");
    ASSERT_NE(bay, nullptr);
    EXPECT_EQ(Installed(), std::vector<Texture*>{Light("LightC")}) << "the list is replaced, not added to";
    EXPECT_EQ(LightmapSettings::Of(engine).Mode(), LightmapsMode::NonDirectional);
    // Bay's record leaves out lightmapOffsetScale, so the default applies: scale 1, offset 0.
    ExpectPart(*RendererAt(*bay, "Sand"), 0, {1, 1, 0, 0});
    ExpectPart(*RendererAt(*first, "Seabed"), 1, {0.5f, 0.5f, 0.25f, 0.0f}); // the earlier copy is left alone

    SceneObject* clone = engine.Instantiate(*first);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetComponent<SceneLightmapData>()->RendererInfos()[0].renderer.Get(), RendererAt(*clone, "Seabed"))
        << "a copy of a live scene records its own renderers";
    // Bay had left one light map installed, so a count of two shows that the clone put Sea's list
    // back.
    EXPECT_EQ(Installed().size(), 2u) << "and installs its light maps";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(SceneLightmapDataTest, RenderersGoneBeforeTheCopyIsCreatedAreSkipped) {
    SceneObject* wreck = Mgr().LoadGameObject("scene/sea", "Wreck");
    ASSERT_NE(wreck, nullptr);
    // DropOnAwake stands before the snapshot in the component list, so Lost is gone by the time
    // the snapshot goes through its records.
    EXPECT_EQ(wreck->Find("Lost"), nullptr);
    // This is the third record, after one whose renderer was destroyed and one that never had any:
    // a gap is stepped over and does not end the work.
    ExpectPart(*RendererAt(*wreck, "Kept"), 0, {2, 2, 0, 0});
    EXPECT_EQ(Installed(), std::vector<Texture*>{Light("LightA")});
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u) << "skipped without a word";
}

// A snapshot of a scene built at run time, written as a template, packed and loaded: every copy gets it back.
TEST_F(SceneLightmapDataTest, ASavedSnapshotComesBackOnEveryCopyOfItsTemplate) {
    LightmapSettings& settings = LightmapSettings::Of(engine);
    // SaveData copies the list and the mode from the engine's settings, so they are set before the
    // snapshot is taken.
    settings.SetLightmaps({{Light("LightA")}, {Light("LightB")}});
    settings.SetMode(LightmapsMode::CombinedDirectional);
    SceneObject* root = engine.CreateObject("Snap");
    // Makes a light-mapped renderer under the given parent and returns its object, so that a
    // further part can be nested below it.
    auto place = [&](const char* name, SceneObject* parent, int index, glm::vec4 scaleOffset) {
        SceneObject* o = engine.CreateObject(name);
        o->SetParent(parent);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetLightmapIndex(index);
        r->SetLightmapScaleOffset(scaleOffset);
        return o;
    };
    place("Plain", root, -1, {3, 3, 3, 3}); // not light-mapped: not recorded
    SceneObject* deep = place("Deep", root, 1, {0.5f, 0.25f, 0.5f, 0.75f});
    // Coral sits below Deep, which tests both the order of the records and a reference path of two
    // steps.
    place("Coral", deep, 0, {0.125f, 0.125f, 0, 0.5f});
    // Only one terrain fits into a snapshot. The two get different indices, Ground 1 and Hill 0,
    // so the recorded index tells which one was taken.
    for (const char* name : {"Ground", "Hill"}) {
        SceneObject* o = engine.CreateObject(name);
        o->SetParent(root);
        auto* t = o->AddComponent<Terrain>();
        t->SetHeightmapResolution(2);
        t->SetSize({10, 2, 10});
        // A resolution of 2 needs 2 x 2 = 4 heights, given as fractions of the terrain's height of
        // 2.
        t->SetHeights({0, 0.5f, 1, 0.25f});
        t->SetLightmapIndex(name == std::string("Ground") ? 1 : 0);
        t->SetLightmapScaleOffset({0.5f, 0.5f, 0, 0});
    }
    auto* snapshot = root->AddComponent<SceneLightmapData>();
    // A component added at run time is created with empty records. If it installed them, it would
    // wipe the two light maps set above.
    EXPECT_EQ(Installed().size(), 2u) << "a snapshot that recorded nothing installs nothing";

    snapshot->SaveData();
    // Three renderers exist, but Plain has index -1, which leaves Deep and Coral.
    ASSERT_EQ(snapshot->RendererInfos().size(), 2u);
    EXPECT_EQ(snapshot->RendererInfos()[0].renderer.Get(), RendererAt(*root, "Deep")) << "tree order";
    EXPECT_EQ(snapshot->LightmapCache(), (std::vector<Texture*>{Light("LightA"), Light("LightB")}));
    EXPECT_EQ(snapshot->GetTerrain(), root->Find("Ground")->GetComponent<Terrain>()) << "the first terrain";
    EXPECT_EQ(snapshot->TerrainRendererInfo().lightmapIndex, 1);

    BundleWriter snap("scene/snap");
    // The callback tells the writer which bundle an asset comes from. The light maps live in
    // scene/sea and not in the bundle being written, so the template has to name that bundle.
    const std::string json = WriteTemplate(*root, engine.ComponentTypes(), [](const Asset&) { return "scene/sea"; });
    snap.AddFileAsset("Snap", AssetKind::Template, "Snap.template.json", json);
    Save(Folder::Package, snap);
    // The original scene goes and the settings are emptied, so whatever the copies show below can
    // only come from the packed template.
    engine.DestroyImmediate(root);
    settings.SetLightmaps({});
    settings.SetMode(LightmapsMode::NonDirectional);

    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        SceneObject* made = Mgr().LoadGameObject("scene/snap", "Snap");
        ASSERT_NE(made, nullptr) << json;
        EXPECT_EQ(Installed(), (std::vector<Texture*>{Light("LightA"), Light("LightB")}));
        EXPECT_EQ(settings.Mode(), LightmapsMode::CombinedDirectional);
        ExpectPart(*RendererAt(*made, "Deep"), 1, {0.5f, 0.25f, 0.5f, 0.75f});
        ExpectPart(*RendererAt(*made, "Deep/Coral"), 0, {0.125f, 0.125f, 0, 0.5f});
        // No record covers Plain; its values come back because the writer stores the renderer's
        // own fields too.
        ExpectPart(*RendererAt(*made, "Plain"), -1, {3, 3, 3, 3});
        auto* ground = made->Find("Ground")->GetComponent<Terrain>();
        EXPECT_EQ(made->GetComponent<SceneLightmapData>()->GetTerrain(), ground);
        EXPECT_EQ(ground->LightmapIndex(), 1);
        EXPECT_EQ(ground->Heights(), (std::vector<float>{0, 0.5f, 1, 0.25f}));
        // Column 0 of row 1 is entry 1 * 2 + 0 = 2 of the heights, which is 1; times the terrain's
        // height of 2 this gives 2.
        EXPECT_FLOAT_EQ(ground->HeightAt(0, 1), 2.0f);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(SceneLightmapDataTest, ScriptsTakeASnapshotAndReadIt) {
    engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    Frame(); // starts the script host
    Lua(R"(
        local sea = ResourceMgr.Instance:LoadGameObject("scene/sea", "Sea")
        local data = sea:GetComponent("SceneLightmapData")
        mode = data.lightmapsMode
        first = data.m_RendererInfo[1].renderer.gameObject.name .. " " .. data.m_RendererInfo[1].lightmapIndex
        scale = data.m_RendererInfo[1].lightmapOffsetScale.r
        caches = #data.lightmapCache .. " " .. data.lightmapCache[2].name
        terrainIndex = data.terrainRendererInfo.lightmapIndex .. " " .. data.terrain.gameObject.name
        sea.transform:Find("Seabed").gameObject:GetComponent("MeshRenderer").lightmapIndex = -1
        data:SaveData()
        after = #data.m_RendererInfo .. " " .. data.m_RendererInfo[1].renderer.gameObject.name
    )");
    EXPECT_EQ(Global("mode"), "1");
    // Lua lists count from 1, so entry 1 is the first record, while the light map index inside it
    // still counts from 0.
    EXPECT_EQ(Global("first"), "Seabed 1");
    // The first of the four numbers is read as r, as in a colour.
    EXPECT_EQ(Global("scale"), "0.5");
    EXPECT_EQ(Global("caches"), "2 LightB");
    EXPECT_EQ(Global("terrainIndex"), "0 Ground");
    // The script set Seabed's index to -1 before SaveData. The records are built anew rather than
    // added to: Seabed drops out and Rock is the only one left.
    EXPECT_EQ(Global("after"), "1 Rock");
}

TEST_F(SceneLightmapDataTest, BadRecordsAreRefusedNamingWhere) {
    struct Case {
        const char* fields;
        const char* error;
    };
    // Each case breaks one thing. The first index is 2 to the power of 32: cut down to 32 bits it
    // would become 0, a valid index, so the range has to be checked before it is narrowed.
    const Case cases[] = {
        {R"("m_RendererInfo": [{"lightmapIndex": 4294967296}])", "/m_RendererInfo/0/lightmapIndex: expected a signed"},
        {R"("m_RendererInfo": [{"lightmapOffsetScale": [1, 1, 0]}])", "/m_RendererInfo/0/lightmapOffsetScale"},
        {R"("m_RendererInfo": [{"renderer": {"ref": "Nowhere"}}])", "no object 'Nowhere'"},
        {R"("m_RendererInfo": [{"index": 0}])", "unknown key 'index'"},
        {R"("terrainRendererInfo": [0])", "/terrainRendererInfo"},
        {R"("lightmapCache": [{"ref": ""}])", "/lightmapCache/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string json =
            std::string(R"({"name": "Bad", "components": [{"type": "SceneLightmapData", "fields": {)") + c.fields +
            "}}]}";
        std::string error;
        // A single bad record makes the whole template fail: Parse gives null and puts the reason
        // into error.
        EXPECT_EQ(ObjectTemplate::Parse(engine, "Bad", "Template 'Bad'", json, error), nullptr);
        // Only a part of the message is compared: the place, where record numbers count from 0, or
        // the reason.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(SceneLightmapDataTest, AModeThatNamesNoneIsRefusedAndTheRestApplies) {
    const char* json = R"({"name": "Odd", "components": [{"type": "SceneLightmapData", "fields": {
        "lightmapsMode": 7, "lightmapCache": [null]}}]})";
    std::string error;
    ObjectTemplate* odd = ObjectTemplate::Parse(engine, "Odd", "Template 'Odd'", json, error);
    // Parsing accepts 7 because it is a proper number; that it names no mode comes out only when
    // the field is set on a copy.
    ASSERT_NE(odd, nullptr) << error;
    // The engine starts from the other mode, so finding NonDirectional afterwards shows that the
    // copy installed its default and did not just leave the setting alone.
    LightmapSettings::Of(engine).SetMode(LightmapsMode::CombinedDirectional);
    ASSERT_NE(odd->Instantiate(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cannot set field 'lightmapsMode' of SceneLightmapData on 'Odd': 7 "
                                                "is no light map mode"));
    EXPECT_EQ(LightmapSettings::Of(engine).Mode(), LightmapsMode::NonDirectional) << "the default mode stays";
    // Dropping the null would move later light maps down by one, and recorded indices would then
    // point at the wrong ones.
    ASSERT_EQ(Installed().size(), 1u) << "an empty slot keeps its index";
    EXPECT_EQ(Installed()[0], nullptr);
}

} // namespace
