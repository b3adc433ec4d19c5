// ResourceMgr as scripts use it: real Lua in the real host, real bundle files.
#include "ContentFixture.h"

#include "core/GameMgr.h"
#include "script/state/ScriptError.h"
#include "script/state/ScriptState.h"

#include <gmock/gmock.h>

using namespace lumbera;
using lumbera::test::ContentFixture;
using lumbera::test::Folder;

namespace {

// The fixture packs one bundle with an icon 3 pixels wide and the text Note, lists it in the
// manifest without dependencies, and starts the script host. Each test then runs a chunk with
// Lua(), which leaves its results in globals, and reads them back as text with Global(), where nil
// comes back as nullopt. Mgr() shows the same manager from the C++ side.
class ResourceMgrScript : public ContentFixture {
protected:
    void SetUp() override {
        IconBundle(Folder::Package, "ui/icons", 3);
        Manifest(Folder::Package, {{"ui/icons", {}}});
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        Frame(); // starts the script host
    }
};

TEST_F(ResourceMgrScript, SynchronousMembers) {
    Lua(R"(
        local mgr = ResourceMgr.Instance
        same = mgr == ResourceMgr.Instance and rawequal(mgr, ResourceMgr.Instance)
        local t = mgr:LoadTexture("UI/Icons", "Icon")
        width = t.width
        name = t.name
        cachedToo = t == ResourceMgr.Instance:LoadTexture("ui/icons", "Icon")
        local s = mgr:LoadSprite("ui/icons", "Icon")
        spriteTexture = s.texture == t
        missing = mgr:LoadUObject("ui/icons", "Nope")
        note = mgr:LoadUObject("ui/icons", "Note").text
        sprites = #mgr:LoadAllSprites("ui/icons")
        local b = mgr:LoadAssetBundle("ui/icons")
        hasIcon = b:Contains("Icon")
        deps = #mgr.ABManifest:GetAllDependencies("ui/icons")
        dataPath = ResourceMgr.DataPath
        text = mgr:LoadText("none", ".txt")
        mgr:AddWhiteBundle("ui/icons")
        white = mgr:HasWhiteBundle("ui/icons")
        mgr:UnloadBundleCache(false)
        stillOpen = b.isOpen
        mgr:UnloadBundle("ui/icons", false)
        mgr:SaveTextFile("x", "y")
        mgr.ABManifest = nil
        manifestCleared = mgr.ABManifest == nil
    )");
    EXPECT_EQ(Global("same"), "true");
    EXPECT_EQ(Global("width"), "3");
    EXPECT_EQ(Global("name"), "Icon");
    EXPECT_EQ(Global("cachedToo"), "true");
    EXPECT_EQ(Global("spriteTexture"), "true");
    EXPECT_EQ(Global("missing"), std::nullopt);
    EXPECT_EQ(Global("note"), "note of ui/icons");
    // The bundle also holds the text Note, which LoadAllSprites leaves out.
    EXPECT_EQ(Global("sprites"), "1");
    EXPECT_EQ(Global("hasIcon"), "true");
    EXPECT_EQ(Global("deps"), "0");
    EXPECT_EQ(Global("dataPath"), ResourceMgr::DataPath(engine));
    EXPECT_EQ(Global("text"), std::nullopt);
    EXPECT_EQ(Global("white"), "true");
    // UnloadBundleCache(false) spared the bundle because it was white-listed just before.
    EXPECT_EQ(Global("stillOpen"), "true");
    EXPECT_EQ(Global("manifestCleared"), "true");
    // The white list guards only against the bulk unload: UnloadBundle with the exact name closed
    // the bundle all the same.
    EXPECT_EQ(Mgr().CachedBundleCount(), 0u);
}

// Creating a task starts nothing. Two frames pass without a load or an open bundle, and only Run
// sets it going.
TEST_F(ResourceMgrScript, AsynchronousLoadRunsWhenTheScriptRunsIt) {
    Lua(R"(
        task = ResourceMgr.Instance:LoadUObjectAsync("UI/Icons", "Icon", function(o) got = o.name .. "/" .. o.width end)
        before = tostring(task.isDone) .. "," .. tostring(task.started)
    )");
    Frame();
    Frame();
    EXPECT_EQ(Global("before"), "false,false");
    EXPECT_EQ(Global("got"), std::nullopt);
    EXPECT_EQ(Mgr().CachedBundleCount(), 0u);
    Lua("ran = task:Run(); again = task:Run()");
    EXPECT_EQ(Global("ran"), "true");
    // A task can be started once; a second Run reports false and does not load again.
    EXPECT_EQ(Global("again"), "false");
    Frames(1); // the bundle has no dependencies: its read ends in the next frame
    EXPECT_EQ(Global("got"), "Icon/3");
    Lua("done = task.isDone");
    EXPECT_EQ(Global("done"), "true");
}

TEST_F(ResourceMgrScript, BundleTaskWithCallbackAndTaskWithout) {
    Lua(R"(
        local mgr = ResourceMgr.Instance
        mgr:LoadDependenciesAsync("ui/icons"):Run()
        local t = mgr:LoadAssetBundleAsync("ui/icons", function(b) bundleHasNote = b:Contains("Note") end)
        t:Run()
        quiet = mgr:LoadUObjectAsync("ui/icons", "Note") -- no callback: loads nothing
        quiet:Run()
        quietDone = quiet.isDone
    )");
    Frames(1);
    EXPECT_EQ(Global("bundleHasNote"), "true");
    EXPECT_EQ(Global("quietDone"), "true");
    // The task without a callback was already done inside the chunk, before a frame had passed,
    // and put nothing in the object cache.
    EXPECT_FALSE(Mgr().HasCachedObject("ui/icons:Note"));
}

TEST_F(ResourceMgrScript, TaskOwnedByAComponentStopsWhenItIsDeactivated) {
    Lua(R"(
        holder = SceneObject.New("holder")
        task = ResourceMgr.Instance:LoadAssetBundleAsync("ui/icons", function(b) called = true end)
        holder:SetActive(false)
        refused = task:Run(holder.transform) -- an inactive owner cannot run it; the task is kept
        holder:SetActive(true)
        accepted = task:Run(holder.transform)
        holder:SetActive(false) -- stops the owner's tasks at once
    )");
    // A refused Run does not use the task up, so the same task is accepted once its owner is
    // active again.
    EXPECT_EQ(Global("refused"), "false");
    EXPECT_EQ(Global("accepted"), "true");
    Frames(2); // long enough for the read to have ended
    Lua("stopped = task.isDone");
    // A stopped task counts as done although its callback never ran, so isDone alone does not mean
    // that something was loaded.
    EXPECT_EQ(Global("stopped"), "true");
    EXPECT_EQ(Global("called"), std::nullopt);
    // Stopping must also clear the in-flight mark of the open it cut short.
    EXPECT_FALSE(Mgr().IsInFlight("ui/icons"));
}

TEST_F(ResourceMgrScript, ManagerMadeByAScriptHasItsOwnCachesAndOutlivesItsHandleWhileItsTasksRun) {
    Lua(R"(
        local own = ResourceMgr.New()
        differs = own ~= ResourceMgr.Instance
        separate = own:LoadTexture("ui/icons", "Icon") ~= ResourceMgr.Instance:LoadTexture("ui/icons", "Icon")
        task = ResourceMgr.New():LoadUObjectAsync("ui/icons", "Note", function(o) late = o.text end)
        collectgarbage()
        collectgarbage()
        task:Run()
    )");
    EXPECT_EQ(Global("differs"), "true");
    // Each manager opens the bundle for itself, so the same asset name gives two different texture
    // objects.
    EXPECT_EQ(Global("separate"), "true");
    Frames(1);
    // No script variable holds the second manager, and two full collections run before the task
    // starts. The text still arrives, so the task itself must keep its manager alive.
    EXPECT_EQ(Global("late"), "note of ui/icons");
}

TEST_F(ResourceMgrScript, BadArgumentsAreScriptErrorsNamingTheMember) {
    // A number is refused rather than turned into a string, and the count leaves out self:
    // argument 1 is the bundle name.
    EXPECT_EQ(ErrorOf("ResourceMgr.Instance:LoadTexture(1, 'Icon')"),
              "test:1: ResourceMgr:LoadTexture: argument 1 must be a string, got number 1");
    EXPECT_THAT(ErrorOf("ResourceMgr.Instance:LoadUObjectAsync('a', 'b', 5)"),
                ::testing::HasSubstr("ResourceMgr:LoadUObjectAsync: argument 3 must be a function"));
    EXPECT_THAT(ErrorOf("ResourceMgr.Instance:LoadAssetBundleAsync('a'):Run(5)"),
                ::testing::HasSubstr("FrameTask:Run: argument 1"));
    // The counter-example: ErrorOf gives an empty string when the chunk runs through.
    EXPECT_EQ(ErrorOf("ResourceMgr.Instance:LoadAssetBundle('ui/icons')"), "");
}

TEST_F(ResourceMgrScript, ErrorInACallbackIsReportedAndTheManagerGoesOn) {
    Lua(R"(
        ResourceMgr.Instance:LoadAssetBundleAsync("ui/icons", function(b) error("callback broke") end):Run()
    )");
    Frame();
    // The open itself succeeded, so the bundle stays cached whatever its callback does.
    ASSERT_TRUE(Mgr().CachedBundle("ui/icons") != nullptr);
    Frame();
    EXPECT_TRUE(log.Contains("callback broke"));
    EXPECT_FALSE(Mgr().IsInFlight("ui/icons"));
    Lua(R"(ResourceMgr.Instance:LoadUObjectAsync("ui/icons", "Note", function(o) after = o.name end):Run())");
    // The bundle is already open, so this load ends inside Run and no frame is needed before
    // reading the global.
    EXPECT_EQ(Global("after"), "Note");
}

} // namespace
