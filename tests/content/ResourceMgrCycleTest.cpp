// Dependency cycles in the manifest: every open ends, the bundles of the cycle open, and the cycle is named.
#include "ContentFixture.h"

#include "engine/tasks/TaskScheduler.h"

using namespace lumbera;
using lumbera::test::ContentFixture;
using lumbera::test::Folder;

namespace {

struct CycleCase {
    const char* name;
    std::vector<BundleManifestEntry> manifest;
    const char* open;
    const char* warning; // the cycle as the warning names it
    int frames;          // until the asynchronous opens end: one per bundle file, read one after another
};

const CycleCase kCycles[] = {
    {"two bundles", {{"a", {"b"}}, {"b", {"a"}}}, "a", "Bundle dependency cycle 'a' -> 'b' -> 'a'", 2},
    {"itself", {{"a", {"a"}}}, "a", "Bundle dependency cycle 'a' -> 'a'", 1},
    {"three bundles", {{"a", {"c", "b"}}, {"b", {"c", "a"}}, {"c", {"b"}}}, "a", "-> 'a'", 3},
};

class ResourceMgrCycle : public ContentFixture, public ::testing::WithParamInterface<CycleCase> {
protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c"}) TextBundle(Folder::Package, name);
        Manifest(Folder::Package, GetParam().manifest);
    }
    size_t Warnings() {
        size_t n = 0;
        for (const LogEntry& e : log.Entries())
            if (e.level == LogLevel::Warning && e.text.find("Bundle dependency cycle") != std::string::npos) ++n;
        return n;
    }
};

TEST_P(ResourceMgrCycle, SynchronousOpenEndsAndNamesTheCycle) {
    ResourceBundle* opened = Mgr().LoadAssetBundle(GetParam().open);
    ASSERT_NE(opened, nullptr);
    for (const BundleManifestEntry& e : GetParam().manifest) EXPECT_NE(Mgr().CachedBundle(e.name), nullptr) << e.name;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, GetParam().warning));
    EXPECT_GE(Warnings(), 1u);
    const size_t before = Warnings();
    Mgr().LoadAssetBundle(GetParam().open); // cached now: no second warning
    EXPECT_EQ(Warnings(), before);
}

TEST_P(ResourceMgrCycle, AsynchronousOpenEndsAndNamesTheCycle) {
    Ref<ResourceBundle> got;
    TaskHandle h = engine.Tasks().Start(
        Mgr().LoadAssetBundleAsync(GetParam().open, [&](ResourceBundle* b) { got = b; }), ObjectId{});
    Frames(GetParam().frames);
    ASSERT_FALSE(h.Running());
    EXPECT_TRUE(got.Alive());
    for (const BundleManifestEntry& e : GetParam().manifest) EXPECT_NE(Mgr().CachedBundle(e.name), nullptr) << e.name;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, GetParam().warning));
}

// Two opens that each wait for the other's bundle through a dependency, started in the same frame.
TEST_P(ResourceMgrCycle, ConcurrentOpensOfTheCycleBothEnd) {
    int calls = 0;
    auto count = [&](ResourceBundle* b) { calls += b ? 1 : 100; };
    TaskHandle h1 = engine.Tasks().Start(Mgr().LoadAssetBundleAsync("a", count), ObjectId{});
    TaskHandle h2 = engine.Tasks().Start(Mgr().LoadAssetBundleAsync("b", count), ObjectId{});
    TaskHandle h3 = engine.Tasks().Start(Mgr().LoadDependenciesAsync("b"), ObjectId{});
    Frames(GetParam().frames);
    ASSERT_FALSE(h1.Running() || h2.Running() || h3.Running());
    EXPECT_EQ(calls, 2);
    EXPECT_NE(Mgr().CachedBundle("a"), nullptr);
    EXPECT_NE(Mgr().CachedBundle("b"), nullptr);
    for (const BundleManifestEntry& e : GetParam().manifest) EXPECT_NE(Mgr().CachedBundle(e.name), nullptr) << e.name;
}

INSTANTIATE_TEST_SUITE_P(Manifests, ResourceMgrCycle, ::testing::ValuesIn(kCycles), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (c == ' ') c = '_';
    return n;
});

// Cycles that only meet across opens that are already waiting: a waits for c, b for d, then each needs the
// other. The later one sees the chain of waits lead back to itself and skips.
class ResourceMgrCrossCycle : public ContentFixture {};

TEST_F(ResourceMgrCrossCycle, WaitsThatWouldCloseACycleAreSkipped) {
    for (const char* name : {"a", "b", "c", "d"}) TextBundle(Folder::Package, name);
    Manifest(Folder::Package, {{"a", {"c", "b"}}, {"b", {"d", "a"}}, {"c", {}}, {"d", {}}});
    Ref<ResourceBundle> a, b;
    TaskHandle h1 = engine.Tasks().Start(Mgr().LoadAssetBundleAsync("a", [&](ResourceBundle* r) { a = r; }), {});
    TaskHandle h2 = engine.Tasks().Start(Mgr().LoadAssetBundleAsync("b", [&](ResourceBundle* r) { b = r; }), {});
    Frames(4); // c and d; b, which skips a; a sees b's end a frame later and reads its own file
    ASSERT_FALSE(h1.Running() || h2.Running());
    EXPECT_TRUE(a.Alive());
    EXPECT_TRUE(b.Alive());
    EXPECT_EQ(Mgr().CachedBundleCount(), 4u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Bundle dependency cycle"));
}

} // namespace
