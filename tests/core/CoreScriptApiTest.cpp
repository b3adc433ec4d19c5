/*
 * Runs Lua snippets against the bindings of GameMgr, LuaExtensions, AppConst and components, and
 * checks what scripts get back. SetUp adds a GameMgr and steps the engine once, which starts the
 * script host. A test then runs code through Lua, which leaves its results in globals, and reads
 * them with Global as text, or as nullopt for nil. ErrorOf returns the message of a snippet that
 * fails. Globals outlive a snippet, so a test can step the engine or destroy objects and let a
 * later snippet look at the same handles.
 */
#include "backends/PngJpegImageCodec.h"
#include "core/GameMgr.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/template/ObjectTemplate.h"
#include "script/binding/Binding.h"
#include "script/state/ScriptError.h"
#include "script/state/ScriptState.h"
#include "support/CoreFixture.h"
#include "tools/BundleWriter.h"

using namespace lumbera;
using lumbera::test::CoreFixture;

namespace {

// The core classes as content sees them: real scripts in the real host.
class CoreScriptApi : public CoreFixture {
protected:
    // The component has to exist before the step: the step starts the host whose State() the tests
    // use.
    void SetUp() override {
        gm = engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02); // starts the host; there is no Main.lua, which is fine here
    }
    GameMgr* gm = nullptr;
};

TEST_F(CoreScriptApi, GameMgrMembersAndIdentity) {
    Lua(R"(
        local g = GameMgr.Instance
        same = g == GameMgr.Instance
        imei0 = g:OnGetImei()
        g:GetIMEI("1"); g:GetAndroidOAID("2")
        imei = g:OnGetImei()
        intent0 = g.IntentParam
        g.IntentParam = ""
        g:setBuglyDefaultConfig("d", "c", "v", "b", "u", "m")
    )");
    EXPECT_EQ(Global("same"), "true");
    EXPECT_EQ(Global("imei0"), "EEEEEEEEE");
    // With both ids given in this order, OnGetImei reports the second one.
    EXPECT_EQ(Global("imei"), "2");
    EXPECT_EQ(Global("intent0"), std::nullopt);
    EXPECT_EQ(gm->IntentParam, std::optional<std::string>(""));
    EXPECT_TRUE(log.Contains("bugly初始化:d,c,v,b,u,m"));
}

TEST_F(CoreScriptApi, StartGameFromScriptReplacesTableInSameState) {
    // Start sets a global that Global reads from the test's own state, so seeing it proves the
    // module ran there and not in a fresh state.
    Script("Global/LGameMgr.lua", "local t = {}\nfunction t.Start() started = true end\nreturn t\n");
    Lua("GameMgr.Instance:StartGame(false)");
    EXPECT_EQ(Global("started"), "true");
    EXPECT_FALSE(gm->m_GameLuaMgr.Absent());
}

TEST_F(CoreScriptApi, LuaExtensionsEdgeCases) {
    // The object is local but is also stored in the global kept, because the snippet's locals are
    // gone when the second one asks about it after the frame.
    Lua(R"(
        local o = SceneObject.New("o")
        LuaExtensions.SetPos(o, 0/0, 5, 6)
        local p = o.transform.localPosition
        x, y, z = p.x, p.y, p.z
        LuaExtensions.SetPos(o.transform, 1, 0/0, 6)
        yIsNan = o.transform.localPosition.y ~= o.transform.localPosition.y
        LuaExtensions.SetAnchPos(o.transform, 3, 4) -- no UI rectangle: nothing, no error
        unmoved = o.transform.localPosition.x
        local parent = SceneObject.New("parent")
        o.transform:SetParent(parent.transform, false)
        parent:SetActive(false)
        activeUnderInactive = LuaExtensions.IsActive(o.transform)
        LuaExtensions.SetPos(nil, 1, 2, 3) -- absent target: nothing
        nullOfNil = LuaExtensions.IsNull(nil)
        kept = o
        SceneObject.Destroy(o)
        nullBeforeEndOfFrame = LuaExtensions.IsNull(o)
    )");
    // The NaN passed as x reads back as 0, while y and z of the same call take effect.
    EXPECT_EQ(Global("x"), "0");
    EXPECT_EQ(Global("y"), "5");
    EXPECT_EQ(Global("z"), "6");
    // NaN is the one number unequal to itself, so the comparison in the script shows that a NaN y,
    // unlike x, is stored as given.
    EXPECT_EQ(Global("yIsNan"), "true");
    // x was set to 1 just before, so a SetAnchPos that did act on this plain transform would show
    // as 3.
    EXPECT_EQ(Global("unmoved"), "1");
    // IsActive reports the object's own flag and ignores the inactive parent.
    EXPECT_EQ(Global("activeUnderInactive"), "true");
    EXPECT_EQ(Global("nullOfNil"), "true");
    // Destroy only marks the object; it lives until the frame ends. IsNull is therefore false here
    // and true after the step below.
    EXPECT_EQ(Global("nullBeforeEndOfFrame"), "false");
    engine.Step(0.02);
    Lua("nullAfter = LuaExtensions.IsNull(kept)");
    EXPECT_EQ(Global("nullAfter"), "true");
}

// Every kind of engine object a script can hold, here read from a real bundle file: live ones are not null,
// and once destroyed they are, though the script still holds them.
TEST_F(CoreScriptApi, IsNullTakesEveryKindOfEngineObject) {
    auto codec = std::make_shared<PngJpegImageCodec>();
    engine.GetServices().imageCodec.Wire(codec);
    // 2 x 2 pixels of 4 bytes make the 16 bytes, all 255: opaque white.
    PixelImage pixels{2, 2, std::vector<uint8_t>(16, 255)};
    auto png = codec->EncodePng(pixels);
    ASSERT_TRUE(png.Ok()) << png.error;
    BundleWriter writer("ui/things");
    writer.AddFileAsset("Window", AssetKind::Template, "Window.template.json", R"({"name": "Window"})");
    writer.AddFileAsset("Icon", AssetKind::Texture, "Icon.png", std::string(png.bytes.begin(), png.bytes.end()));
    // Texture and sprite share the name Icon, so the typed LoadAsset calls below have to tell them
    // apart by kind.
    writer.AddSprite("Icon", "Icon", Rect{0, 0, 2, 2});
    writer.AddFileAsset("Notes", AssetKind::Text, "Notes.txt", "text");
    // Four bytes are no playable sound; the test only needs the clip to load as an object.
    writer.AddFileAsset("Ding", AssetKind::Audio, "Ding.wav", "RIFF");
    std::string error;
    const std::string path = (data.Path() / "ui/things").string();
    ASSERT_TRUE(writer.Write(path, error)) << error;
    ResourceBundle* bundle = ResourceBundle::Open(engine, path, "ui/things");
    ASSERT_NE(bundle, nullptr);

    SceneObject* object = engine.CreateObject("o");
    const std::pair<const char*, Object*> things[] = {
        {"bundle", bundle},
        {"template", bundle->LoadAsset<ObjectTemplate>("Window")},
        {"texture", bundle->LoadAsset<Texture>("Icon")},
        {"sprite", bundle->LoadAsset<Sprite>("Icon")},
        {"text", bundle->LoadAsset<TextAsset>("Notes")},
        {"audio", bundle->LoadAsset<AudioClip>("Ding")},
        {"object", object},
        {"component", &object->GetTransform()},
    };
    lua_State* L = State()->L();
    // The globals keep the script's handles across the destruction below, which is the case under
    // test.
    for (const auto& [name, thing] : things) {
        ASSERT_NE(thing, nullptr) << name;
        script::PushObject(L, thing);
        lua_setglobal(L, name);
    }
    for (const auto& [name, thing] : things) {
        SCOPED_TRACE(name);
        Lua(std::string("result = LuaExtensions.IsNull(") + name + ")");
        EXPECT_EQ(Global("result"), "false");
    }
    std::vector<Ref<Object>> refs; // destroying one may free others
    // The refs are all taken before the first destruction. After it the raw pointers in things may
    // dangle, so the loop below uses only the names.
    for (const auto& [name, thing] : things) refs.emplace_back(thing);
    for (const Ref<Object>& ref : refs) engine.DestroyImmediate(ref.Get());
    for (const auto& [name, thing] : things) {
        SCOPED_TRACE(name);
        Lua(std::string("result = LuaExtensions.IsNull(") + name + ")");
        EXPECT_EQ(Global("result"), "true");
    }
    Lua("result = LuaExtensions.IsNull(nil)");
    EXPECT_EQ(Global("result"), "true");
    // A table is neither nil nor an engine object, and it must raise an error instead of counting
    // as null.
    EXPECT_EQ(ErrorOf("LuaExtensions.IsNull({})"),
              "test:1: LuaExtensions.IsNull: argument 1 must be an Object or nil, got table");
}

TEST_F(CoreScriptApi, LuaExtensionsErrorsReachTheScriptNamingTheMemberOnce) {
    // The prefix is the chunk name and line of the call; one snippet starts with a line break to
    // show that the line is counted, giving test:2. Targets are not treated alike: SetPos ignores
    // nil, while the members here refuse it. Likewise SetSize fails without a UI rectangle, where
    // SetAnchPos does nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"LuaExtensions.SetScale(nil, 1, 1, 1)", "test:1: LuaExtensions.SetScale: the target is absent"},
        {"LuaExtensions.SetAnchPos(nil, 1, 1)", "test:1: LuaExtensions.SetAnchPos: the target is absent"},
        {"\nLuaExtensions.AddRotation(nil, 1, 1, 1)", "test:2: LuaExtensions.AddRotation: the target is absent"},
        {"LuaExtensions.SetSize(SceneObject.New('n').transform, 1, 1)",
         "test:1: LuaExtensions.SetSize: 'n' has no UI rectangle"},
        {"LuaExtensions.SetRotation(1, 2, 3, 4)",
         "test:1: LuaExtensions.SetRotation: argument 1 must be a Component or nil, got number 1"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(ErrorOf(code), expected) << code;
}

// Every component a script reads, of engine or core classes, registered or not, names its scene object and
// leads to it.
TEST_F(CoreScriptApi, EveryComponentHasNameAndGameObject) {
    // The raw string needs its own delimiter because the script contains a bracket followed by a
    // quote, which would end a plain one. Lua's pairs gives no fixed order, so the entries are
    // sorted before they are joined and compared.
    Lua(R"lua(
        local ui = SceneObject.New("Panel")
        ui:AddComponent("RectTransform")
        local holder = SceneObject.New("Holder")
        components = {
            transform = SceneObject.New("Plain").transform,
            rect = ui:GetComponent("RectTransform"),
            delay = holder:AddComponent("Delay"),
            gameMgr = GameMgr.Instance,
            timers = GameMgr.Instance.gameObject:GetComponent("GameTimerTask"),
        }
        checked = {}
        for key, c in pairs(components) do
            local o = c.gameObject
            checked[#checked + 1] = key .. "=" .. c.name .. (o.transform == c.transform and "" or " (other object)")
        end
        table.sort(checked)
        result = table.concat(checked, " ")
        components.delay.name = "Renamed"
        renamed = holder.name
    )lua");
    EXPECT_EQ(Global("result"), "delay=Holder gameMgr=GameMgr rect=Panel timers=GameMgr transform=Plain");
    // A component's name is that of its object, for writing too: the script renamed the Delay
    // component and reads the new name from the holder.
    EXPECT_EQ(Global("renamed"), "Renamed");
}

TEST_F(CoreScriptApi, AppConstReadsConstantsAndKeepsRuntimeFields) {
    Lua(R"(
        rate, ext, dir, bundleMode = AppConst.GameFrameRate, AppConst.ExtName, AppConst.LuaTempDir, AppConst.LuaBundleMode
        AppConst.UserId = "u1"; AppConst.SocketPort = 9009
        user, port = AppConst.UserId, AppConst.SocketPort
    )");
    EXPECT_EQ(Global("rate"), "30");
    EXPECT_EQ(Global("ext"), "");
    EXPECT_EQ(Global("dir"), "Lua/");
    EXPECT_EQ(Global("bundleMode"), "false");
    EXPECT_EQ(Global("user"), "u1");
    EXPECT_EQ(Global("port"), "9009");
    // Calls RunString directly because the check is for the C++ exception: assigning to a constant
    // must fail, while UserId and SocketPort above accept new values.
    EXPECT_THROW(State()->RunString("AppConst.GameFrameRate = 1", "=test"), script::ScriptError);
}

} // namespace
