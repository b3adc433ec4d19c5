// The application root's preload queue: one pair per frame at most, oldest first, through the real
// resource manager into its object cache.
#include "content/ContentSetup.h"
#include "content/ResourceMgr.h"
#include "core/GameMgr.h"
#include "support/CoreFixture.h"
#include "tools/BundleWriter.h"

using namespace lumbera;
using lumbera::test::CoreFixture;

namespace {

class Preload : public CoreFixture {
protected:
    void SetUp() override {
        SetUpContent(engine);
        BundleWriter manifest{std::string(BundleManifest::kBundleName)};
        manifest.AddManifest({});
        WriteBundle(manifest);
        BundleWriter texts("texts");
        for (const char* name : {"A", "B", "C"})
            texts.AddFileAsset(name, AssetKind::Text, std::string(name) + ".txt", name);
        WriteBundle(texts);
        Script("Global/LGameMgr.lua", "return {}");
        gm = engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02);
    }
    void WriteBundle(const BundleWriter& writer) {
        std::string error;
        ASSERT_TRUE(writer.Write(package.Path() / "StreamingAssets" / writer.Name(), error)) << error;
    }
    ResourceMgr& Mgr() { return ResourceMgr::Instance(engine); }
    // Which of A, B, C are in the object cache, e.g. "AB-".
    std::string Cached() {
        std::string out;
        for (const char* name : {"A", "B", "C"})
            out += Mgr().HasCachedObject(std::string("texts:") + name) ? name : "-";
        return out;
    }
    GameMgr* gm = nullptr;
};

TEST_F(Preload, PairsOfOneFrameLoadInSuccessiveFramesOldestFirst) {
    Mgr().LoadAssetBundle("texts"); // an open bundle: each load ends in the frame it starts
    gm->StartGame(false);
    Lua(R"(
        local g = GameMgr.Instance
        g:PreloadUObjectEnqueue("texts", "A")
        g:PreloadUObjectEnqueue("Texts", "B")
        g:PreloadUObjectEnqueue("texts", "C")
    )");
    EXPECT_EQ(gm->_preLoadQueue.size(), 3u);
    std::vector<std::string> frames;
    for (int i = 0; i < 4; ++i) {
        engine.Step(0.02);
        frames.push_back(Cached());
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"A--", "AB-", "ABC", "ABC"}));
    EXPECT_TRUE(gm->_preLoadQueue.empty());
    EXPECT_TRUE(gm->_preLoadTask.Running()); // it never ends by itself
}

TEST_F(Preload, PairsWaitForTheFirstStartGameAndSurviveRestarts) {
    gm->PreloadUObjectEnqueue("texts", "A");
    gm->PreloadUObjectEnqueue("texts", "B");
    for (int i = 0; i < 3; ++i) engine.Step(0.02);
    EXPECT_EQ(Cached(), "---");
    EXPECT_FALSE(gm->_preLoadTask.Running());

    gm->StartGame(false); // starts at once: A's load begins now (its bundle takes frames to open)
    TaskHandle first = gm->_preLoadTask;
    EXPECT_EQ(gm->_preLoadQueue.size(), 1u);
    gm->StartGame(false);
    EXPECT_FALSE(first.Running());
    EXPECT_TRUE(gm->_preLoadTask.Running());
    // The new task took B; A's load went with the old task, and no open is left hanging.
    EXPECT_TRUE(gm->_preLoadQueue.empty());
    Frame(); // the bundle's read
    EXPECT_EQ(Cached(), "-B-");
    EXPECT_FALSE(Mgr().IsInFlight("texts"));
}

TEST_F(Preload, ResetStartGameKeepsTheQueue) {
    Mgr().LoadAssetBundle("texts");
    gm->StartGame(true);
    gm->PreloadUObjectEnqueue("texts", "C");
    engine.Step(0.02); // the reset and the preload turn both come at the end of this frame
    engine.Step(0.02);
    EXPECT_EQ(Cached(), "--C");
}

TEST_F(Preload, MissingPairTakesItsTurnAndTheNextOneFollows) {
    Mgr().LoadAssetBundle("texts");
    gm->StartGame(false);
    gm->PreloadUObjectEnqueue("nothing", "X");
    gm->PreloadUObjectEnqueue("texts", "Nope");
    gm->PreloadUObjectEnqueue("texts", "A");
    engine.Step(0.02);
    EXPECT_EQ(gm->_preLoadQueue.size(), 2u); // the missing bundle's turn came first
    Frames(2); // X's read ends in the first; Nope's turn (at once) and A's come at the ends of both
    EXPECT_EQ(Cached(), "A--");
    EXPECT_FALSE(Mgr().HasCachedObject("nothing:X"));
    EXPECT_FALSE(Mgr().HasCachedObject("texts:Nope"));
    EXPECT_TRUE(gm->_preLoadQueue.empty());
}

TEST_F(Preload, WithoutALoaderPairsAreDroppedWithAnError) {
    engine.GetServices().Set(ObjectPreloader{}); // one that loads nothing counts as none
    gm->StartGame(false);
    gm->PreloadUObjectEnqueue("texts", "A");
    engine.Step(0.02);
    EXPECT_TRUE(gm->_preLoadQueue.empty());
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Preload of 'texts:A' skipped: No content loader is wired into this engine"));
}

TEST_F(Preload, StopsWithTheRootObject) {
    gm->StartGame(false);
    TaskHandle task = gm->_preLoadTask;
    gm->GetSceneObject().SetActive(false);
    EXPECT_FALSE(task.Running());
}

} // namespace
