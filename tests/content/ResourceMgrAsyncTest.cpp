// Asynchronous opens and loads: the in-flight table, shared opens, callbacks and unloading.
#include "ContentFixture.h"

#include "engine/assets/Texture.h"
#include "engine/tasks/TaskScheduler.h"

using namespace lumbera;
using lumbera::test::ContentFixture;
using lumbera::test::Folder;

namespace {

// Works on three small bundles in the package folder, of which ui/withdeps needs common and
// ui/icons needs nothing. Tests start the tasks by hand and count frames, so that they can look at
// the in-flight table between two steps of an open.
class ResourceMgrAsync : public ContentFixture {
protected:
    void SetUp() override {
        IconBundle(Folder::Package, "ui/icons");
        TextBundle(Folder::Package, "common");
        Manifest(Folder::Package, {{"ui/icons", {}}, {"ui/withdeps", {"common"}}, {"common", {}}});
        IconBundle(Folder::Package, "ui/withdeps");
    }
    // Starting runs the task up to its first wait before this returns. Several tests rely on that
    // when they check the table or a callback without running a frame.
    TaskHandle Run(FrameTask task) { return engine.Tasks().Start(std::move(task), ObjectId{}); }

    // A bundle callback that counts its calls and keeps what it got.
    struct BundleSink {
        // Tells a callback that got null from one that was not called; both leave bundle empty.
        int calls = 0;
        Ref<ResourceBundle> bundle;
        ResourceMgr::BundleCallback Callback() {
            // The callback holds a pointer to this sink, which must therefore outlive the task it
            // is given to.
            return [this](ResourceBundle* b) {
                ++calls;
                bundle = b;
            };
        }
    };
};

// Creating the task has no effect even when a frame passes. The in-flight entry appears with the
// start and is gone again once the bundle is cached and handed over.
TEST_F(ResourceMgrAsync, OpenIsATaskThatDoesNothingUntilStarted) {
    BundleSink sink;
    FrameTask task = Mgr().LoadAssetBundleAsync("ui/icons", sink.Callback());
    Frame();
    EXPECT_FALSE(Mgr().IsInFlight("ui/icons"));
    EXPECT_EQ(Mgr().CachedBundleCount(), 0u);
    TaskHandle h = Run(std::move(task));
    EXPECT_TRUE(Mgr().IsInFlight("ui/icons"));
    Frames(1);
    ASSERT_TRUE(!h.Running());
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(sink.bundle.Get(), Mgr().CachedBundle("ui/icons"));
    EXPECT_FALSE(Mgr().IsInFlight("ui/icons"));
}

TEST_F(ResourceMgrAsync, CachedBundleIsHandedOverAtOnce) {
    ResourceBundle* open = Mgr().LoadAssetBundle("ui/icons");
    BundleSink sink;
    // No frame follows: with the bundle cached, the callback runs inside the start.
    Run(Mgr().LoadAssetBundleAsync("ui/icons", sink.Callback()));
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(sink.bundle.Get(), open);
}

// A failed open still calls back exactly once, with null, and clears its in-flight entry, so that
// callers waiting for the end are not left hanging.
TEST_F(ResourceMgrAsync, MissingFileGivesTheCallbackNothing) {
    BundleSink sink;
    sink.bundle = Mgr().LoadAssetBundle("ui/icons"); // something to be replaced by null
    TaskHandle h = Run(Mgr().LoadAssetBundleAsync("ui/none", sink.Callback()));
    Frames(1);
    ASSERT_TRUE(!h.Running());
    EXPECT_EQ(sink.calls, 1);
    EXPECT_FALSE(sink.bundle.Alive());
    EXPECT_FALSE(Mgr().IsInFlight("ui/none"));
}

// A second open of a bundle whose open is in flight waits for it: at the file, and (the case the in-flight
// entry made before the dependencies covers) while the first still loads dependencies.
TEST_F(ResourceMgrAsync, OpensOfABundleInFlightShareIt) {
    struct Case {
        const char* name;
        int frames; // one per file read, as they go one after another
    };
    for (const Case& test : {Case{"ui/icons", 1}, Case{"ui/withdeps", 2}}) {
        const char* name = test.name;
        SCOPED_TRACE(name);
        BundleSink first, second, third;
        TaskHandle a = Run(Mgr().LoadAssetBundleAsync(name, first.Callback()));
        TaskHandle b = Run(Mgr().LoadAssetBundleAsync(name, second.Callback()));
        engine.Step(0.02); // a frame with the reads still on the workers: the first open is not done
        // Joins a frame later than the other two and must still get the same bundle.
        TaskHandle c = Run(Mgr().LoadAssetBundleAsync(name, third.Callback()));
        Frames(test.frames - 1);
        // For ui/withdeps one of its two frames has passed, so common is read and the bundle's own
        // file is not. For ui/icons no counted frame has passed yet.
        EXPECT_TRUE(a.Running());
        Frame();
        ASSERT_FALSE(a.Running() || b.Running() || c.Running());
        EXPECT_EQ(first.calls, 1);
        EXPECT_EQ(second.calls, 1);
        EXPECT_EQ(third.calls, 1);
        ASSERT_TRUE(first.bundle.Alive());
        EXPECT_EQ(second.bundle, first.bundle);
        EXPECT_EQ(third.bundle, first.bundle);
        EXPECT_EQ(Mgr().CachedBundle(name), first.bundle.Get());
    }
    // Two opened by name, plus common as a dependency; the shared opens added no duplicates.
    EXPECT_EQ(Mgr().CachedBundleCount(), 3u);
}

// The synchronous call does not wait for the task but opens the bundle itself. With ui/withdeps
// the task is still at its dependency at that moment.
TEST_F(ResourceMgrAsync, SynchronousOpenTakesOverAnOpenInFlight) {
    for (const char* name : {"ui/icons", "ui/withdeps"}) {
        SCOPED_TRACE(name);
        BundleSink sink;
        TaskHandle a = Run(Mgr().LoadAssetBundleAsync(name, sink.Callback()));
        ASSERT_TRUE(Mgr().IsInFlight(name));
        ResourceBundle* now = Mgr().LoadAssetBundle(name);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(Mgr().CachedBundle(name), now);
        Frames(1);
        ASSERT_TRUE(!a.Running());
        EXPECT_EQ(sink.calls, 1);
        // The overtaken task must hand over the bundle that is already cached, not a second copy
        // from its own read.
        EXPECT_EQ(sink.bundle.Get(), now);
    }
}

// The first dependency has to end before the second one starts, which costs one frame for each
// file.
TEST_F(ResourceMgrAsync, DependenciesOpenOneAfterAnother) {
    TextBundle(Folder::Package, "fonts");
    Manifest(Folder::Package, {{"ui/withdeps", {"common", "fonts"}}});
    Mgr().LoadABManifest(); // the dependency loads do not read it themselves
    TaskHandle h = Run(Mgr().LoadDependenciesAsync("ui/withdeps"));
    EXPECT_TRUE(Mgr().IsInFlight("common"));
    EXPECT_FALSE(Mgr().IsInFlight("fonts"));
    Frames(1);
    ASSERT_TRUE(!Mgr().IsInFlight("common"));
    EXPECT_NE(Mgr().CachedBundle("common"), nullptr);
    Frames(1);
    ASSERT_TRUE(!h.Running());
    EXPECT_NE(Mgr().CachedBundle("fonts"), nullptr);
    // Loading the dependencies does not open the bundle they belong to.
    EXPECT_EQ(Mgr().CachedBundle("ui/withdeps"), nullptr);
}

// A missing manifest is logged as an error but does not stop an open: the bundle itself still
// loads, just without common, since nothing names it as a dependency.
TEST_F(ResourceMgrAsync, DependenciesWithoutAManifestLogTheInitialiseError) {
    std::filesystem::remove(BundlePath(Folder::Package, "StreamingAssets"));
    Run(Mgr().LoadDependenciesAsync("ui/withdeps"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "initialise the bundle manifest first"));
    BundleSink sink;
    TaskHandle h = Run(Mgr().LoadAssetBundleAsync("ui/withdeps", sink.Callback()));
    Frames(1);
    ASSERT_TRUE(!h.Running());
    EXPECT_TRUE(sink.bundle.Alive());
    EXPECT_EQ(Mgr().CachedBundle("common"), nullptr);
}

// With nobody to receive the asset the task ends during its start, before it opens a bundle or
// caches an object.
TEST_F(ResourceMgrAsync, AssetLoadWithoutACallbackLoadsNothing) {
    TaskHandle h = Run(Mgr().LoadAssetAsync<Texture>("ui/icons", "Icon", nullptr));
    EXPECT_FALSE(h.Running());
    Frame();
    EXPECT_FALSE(Mgr().IsInFlight("ui/icons"));
    EXPECT_EQ(Mgr().CachedBundleCount(), 0u);
    EXPECT_FALSE(Mgr().HasCachedObject("ui/icons:Icon"));
}

// The key is the bundle name in lower case, a colon and the asset name as given, so UI/Icons and
// ui/icons share the entry ui/icons:Icon. The synchronous load finds the same object there.
TEST_F(ResourceMgrAsync, AssetLoadCachesUnderTheFoldedNameAndHitsAtOnce) {
    Ref<Texture> got;
    int calls = 0;
    auto keep = [&](Texture* t) {
        ++calls;
        got = t;
    };
    TaskHandle h = Run(Mgr().LoadAssetAsync<Texture>("UI/Icons", "Icon", keep));
    Frames(1);
    ASSERT_TRUE(!h.Running());
    ASSERT_TRUE(got.Alive());
    EXPECT_EQ(Mgr().CachedObject("ui/icons:Icon"), got.Get());
    EXPECT_EQ(Mgr().LoadTexture("ui/icons", "Icon"), got.Get());
    Run(Mgr().LoadAssetAsync<Texture>("ui/icons", "Icon", keep)); // a cache hit calls back before it returns
    EXPECT_EQ(calls, 2);
}

// Unloading with true destroys the loaded objects too. The later load must not hand out the dead
// texture from the cache.
TEST_F(ResourceMgrAsync, AssetLoadAfterUnloadWithObjectsGivesAFreshObject) {
    Ref<Texture> first = Mgr().LoadTexture("ui/icons", "Icon");
    Mgr().UnloadBundle("ui/icons", true);
    Ref<Texture> again;
    TaskHandle h = Run(Mgr().LoadAssetAsync<Texture>("ui/icons", "Icon", [&](Texture* t) { again = t; }));
    Frames(1);
    ASSERT_TRUE(!h.Running());
    EXPECT_FALSE(first.Alive());
    ASSERT_TRUE(again.Alive());
    EXPECT_NE(again, first);
}

// No bundle has this name, so the lower-cased bundle name is looked up among the built-in
// resources. The asset name plays no part in finding the file, and the width of 3 identifies the
// picture written above.
TEST_F(ResourceMgrAsync, AssetLoadFallsBackToTheBuiltInResource) {
    package.Write("Resources/ui/loading.png", Png(3, 1));
    Ref<Texture> got;
    int calls = 0;
    TaskHandle h = Run(Mgr().LoadAssetAsync<Texture>("UI/Loading", "Any", [&](Texture* t) {
        ++calls;
        got = t;
    }));
    Frames(1);
    ASSERT_TRUE(!h.Running());
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got.Alive());
    EXPECT_EQ(got->Width(), 3);
    // A built-in resource is not entered in the object cache under the bundle key.
    EXPECT_FALSE(Mgr().HasCachedObject("ui/loading:Any"));
}

// The first open is stopped while it waits for common. Its entry must go with it, or the second
// open would wait for an end that cannot come; instead the waiter does the work itself.
TEST_F(ResourceMgrAsync, StoppedOpenLeavesNoEntryAndItsWaiterOpensTheBundle) {
    BundleSink waiter;
    TaskHandle first = Run(Mgr().LoadAssetBundleAsync("ui/withdeps", {}));
    TaskHandle second = Run(Mgr().LoadAssetBundleAsync("ui/withdeps", waiter.Callback()));
    engine.Tasks().Stop(first);
    // The waiter needs two file reads, common and then the bundle, so this leaves it one frame to
    // spare.
    Frames(3);
    ASSERT_TRUE(!second.Running());
    EXPECT_EQ(waiter.calls, 1);
    EXPECT_TRUE(waiter.bundle.Alive());
    EXPECT_FALSE(Mgr().IsInFlight("ui/withdeps"));
    EXPECT_FALSE(Mgr().IsInFlight("common"));
}

// The untyped load finishes within the same single frame as a typed one and hands over the asset
// through its base type.
TEST_F(ResourceMgrAsync, UObjectLoadRunsTheAssetLoadToItsEnd) {
    Ref<Asset> got;
    TaskHandle h = Run(Mgr().LoadUObjectAsync("ui/icons", "Note", [&](Asset* a) { got = a; }));
    Frames(1);
    ASSERT_TRUE(!h.Running());
    ASSERT_TRUE(got.Alive());
    EXPECT_EQ(got->Name(), "Note");
}

} // namespace
