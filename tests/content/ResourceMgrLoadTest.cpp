// Synchronous loads against real bundle files: where files are found, names and caches, typed loads,
// unloading, text, built-in fall-backs and the manifest.
#include "ContentFixture.h"

#include "base/Quoted.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/bundle/BuiltinResources.h"
#include "engine/scene/SceneObject.h"
#include "engine/tasks/TaskScheduler.h"
#include "engine/template/ObjectTemplate.h"

#include <filesystem>

using namespace lumbera;
using lumbera::test::ContentFixture;
using lumbera::test::Folder;

namespace {

class ResourceMgrLoad : public ContentFixture {
protected:
    void SetUp() override { Manifest(Folder::Package, {{"ui/icons", {}}, {"ui/other", {}}}); }
};

TEST_F(ResourceMgrLoad, DownloadedCopyComesFirstThenThePackageOne) {
    IconBundle(Folder::Package, "ui/icons", 2);
    IconBundle(Folder::Download, "ui/icons", 4);
    EXPECT_EQ(Mgr().GetAssetBundlePath("ui/icons"), BundlePath(Folder::Download, "ui/icons").string());
    ResourceBundle* first = Mgr().LoadAssetBundle("ui/icons");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Path(), BundlePath(Folder::Download, "ui/icons").string());
    EXPECT_EQ(Mgr().LoadTexture("ui/icons", "Icon")->Width(), 4);

    Mgr().UnloadBundle("ui/icons", false);
    std::filesystem::remove(BundlePath(Folder::Download, "ui/icons"));
    ResourceBundle* second = Mgr().LoadAssetBundle("ui/icons");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Path(), BundlePath(Folder::Package, "ui/icons").string());
    // The object cache still answers with the texture of the first copy: entries outlive their bundle.
    EXPECT_EQ(Mgr().LoadTexture("ui/icons", "Icon")->Width(), 4);
}

TEST_F(ResourceMgrLoad, AbsoluteBundleNameIsUsedAsItIs) {
    IconBundle(Folder::Package, "ui/icons");
    const std::string absolute = BundlePath(Folder::Package, "ui/icons").string();
    EXPECT_EQ(Mgr().GetAssetBundlePath(absolute), absolute);
    EXPECT_NE(Mgr().LoadAssetBundle(absolute), nullptr);
}

TEST_F(ResourceMgrLoad, AssetLoadsFoldTheBundleName) {
    IconBundle(Folder::Package, "ui/icons");
    Texture* mixed = Mgr().LoadTexture("UI/Icons", "Icon");
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(Mgr().LoadTexture("ui/icons", "Icon"), mixed);
    EXPECT_EQ(Mgr().CachedObject("ui/icons:Icon"), mixed);
    EXPECT_NE(Mgr().CachedBundle("ui/icons"), nullptr);
    EXPECT_EQ(Mgr().CachedBundle("UI/Icons"), nullptr);
    EXPECT_EQ(Mgr().CachedBundleCount(), 1u);
    // Asset names are not folded.
    EXPECT_EQ(Mgr().LoadTexture("ui/icons", "icon"), nullptr);
}

// A bundle open keeps the name it was given as its cache key, finds the file without regard to case, and
// shares a bundle already open from that file instead of opening it again.
TEST_F(ResourceMgrLoad, BundleOpensFindTheFileWithoutCaseAndShareItsOpenBundle) {
    Manifest(Folder::Package, {{"ui/icons", {"common"}}, {"common", {}}});
    TextBundle(Folder::Package, "common");
    IconBundle(Folder::Package, "ui/icons", 2);
    IconBundle(Folder::Download, "ui/icons", 4);
    EXPECT_EQ(Mgr().GetAssetBundlePath("UI/Icons"), BundlePath(Folder::Download, "ui/icons").string());

    ResourceBundle* mixed = Mgr().LoadAssetBundle("UI/Icons");
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->Path(), BundlePath(Folder::Download, "ui/icons").string());
    EXPECT_EQ(Mgr().CachedBundle("UI/Icons"), mixed);
    EXPECT_NE(Mgr().CachedBundle("common"), nullptr); // its dependencies are found in the manifest all the same
    EXPECT_EQ(Mgr().CachedBundle("ui/icons"), nullptr);

    size_t assets = engine.AssetCount();
    EXPECT_EQ(Mgr().LoadAssetBundle("ui/icons"), mixed);
    EXPECT_EQ(Mgr().LoadTexture("Ui/ICONS", "Icon")->Width(), 4);
    EXPECT_EQ(engine.AssetCount(), assets + 1); // the texture, and no second bundle
    EXPECT_EQ(Mgr().CachedBundle("ui/icons"), mixed);

    // Closing it under one name drops every name it is cached under; a white-listed one keeps it open.
    Mgr().AddWhiteBundle("UI/Icons");
    Mgr().UnloadBundleCache(false);
    EXPECT_EQ(Mgr().CachedBundle("ui/icons"), mixed);
    Mgr().UnloadBundle("ui/icons", false);
    EXPECT_EQ(Mgr().CachedBundle("UI/Icons"), nullptr);
    EXPECT_FALSE(mixed->IsOpen());
    EXPECT_EQ(Mgr().LoadAssetBundle("UI/ICONS")->Path(), BundlePath(Folder::Download, "ui/icons").string());
}

TEST_F(ResourceMgrLoad, TextureThenSpriteOfOneNameKeepsTheTextureCached) {
    IconBundle(Folder::Package, "ui/icons", 3);
    Texture* texture = Mgr().LoadTexture("ui/icons", "Icon");
    Sprite* sprite = Mgr().LoadSprite("ui/icons", "Icon");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTexture(), texture);
    EXPECT_EQ(Mgr().CachedObject("ui/icons:Icon"), texture);
    EXPECT_EQ(Mgr().LoadSprite("ui/icons", "Icon"), sprite); // the bundle loads it once while open
    EXPECT_EQ(Mgr().LoadUObject("ui/icons", "Icon"), texture);
}

// Nothing is returned or cached, and one warning per bundle and asset names both, so a typo does not go
// unnoticed and a load retried every frame does not flood the log.
TEST_F(ResourceMgrLoad, MissingAssetInAnOpenBundleGivesNothingAndOneWarning) {
    IconBundle(Folder::Package, "ui/icons");
    IconBundle(Folder::Package, "ui/other");
    BundleWriter writer("ui/broken");
    writer.AddFileAsset("Bad", AssetKind::Texture, "Bad.png", "not an image");
    Save(Folder::Package, writer);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(Mgr().LoadUObject("ui/icons", "Nope"), nullptr);
        EXPECT_EQ(Mgr().LoadGameObject("UI/Icons", "Nope"), nullptr);
        EXPECT_EQ(Mgr().LoadUObject("ui/other", "Nope"), nullptr);
        EXPECT_EQ(Mgr().LoadGameObject("ui/icons", "Note"), nullptr); // a text is no template
        EXPECT_EQ(Mgr().LoadTexture("ui/broken", "Bad"), nullptr);
    }
    EXPECT_FALSE(Mgr().HasCachedObject("ui/icons:Nope"));
    const std::vector<std::string> warnings = {"Asset 'Nope' is not in bundle 'ui/icons'",
                                               "Asset 'Nope' is not in bundle 'ui/other'",
                                               "Asset 'Note' in bundle 'ui/icons' is not of type template"};
    ASSERT_EQ(log.Count(LogLevel::Warning), warnings.size());
    for (const std::string& line : warnings) EXPECT_TRUE(log.Contains(LogLevel::Warning, line)) << line;
    // An asset that is there but does not load says why instead, once.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);

    Mgr().ReInit();
    EXPECT_EQ(Mgr().LoadUObject("ui/icons", "Nope"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), warnings.size() + 1);
}

TEST_F(ResourceMgrLoad, UnloadWithObjectsThenReloadGivesFreshObjects) {
    IconBundle(Folder::Package, "ui/icons");
    Ref<Texture> first = Mgr().LoadTexture("ui/icons", "Icon");
    Ref<ResourceBundle> firstBundle = Mgr().CachedBundle("ui/icons");
    Mgr().UnloadBundle("ui/icons", true);
    EXPECT_EQ(Mgr().CachedBundle("ui/icons"), nullptr);

    Texture* again = Mgr().LoadTexture("ui/icons", "Icon"); // same frame: the old one is only about to go
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first.Get());
    Frame();
    EXPECT_FALSE(first.Alive());
    EXPECT_FALSE(firstBundle.Alive());
    Ref<Texture> fresh = again;
    EXPECT_TRUE(fresh.Alive());
    // The destroyed entry stays; the reopened bundle answers with the object it loaded.
    EXPECT_EQ(Mgr().LoadTexture("ui/icons", "Icon"), again);
}

TEST_F(ResourceMgrLoad, UnloadKeepingObjectsAndUnknownNames) {
    IconBundle(Folder::Package, "ui/icons");
    Ref<Texture> texture = Mgr().LoadTexture("ui/icons", "Icon");
    Mgr().UnloadBundle("nothing/here", true);
    Mgr().UnloadBundle("UI/Icons", true); // exact names: not the cached one
    EXPECT_NE(Mgr().CachedBundle("ui/icons"), nullptr);
    Mgr().UnloadBundle("ui/icons", false);
    Frame();
    EXPECT_TRUE(texture.Alive());
    EXPECT_EQ(Mgr().LoadTexture("ui/icons", "Icon"), texture.Get());
}

TEST_F(ResourceMgrLoad, UnloadBundleCacheSparesWhiteListedBundlesUnlessAsked) {
    IconBundle(Folder::Package, "ui/icons");
    IconBundle(Folder::Package, "ui/other");
    Ref<Texture> other = Mgr().LoadTexture("ui/other", "Icon");
    Mgr().LoadAssetBundle("ui/icons");
    Mgr().AddWhiteBundle("ui/icons");
    Mgr().AddWhiteBundle("ui/icons");
    EXPECT_TRUE(Mgr().HasWhiteBundle("ui/icons"));
    EXPECT_FALSE(Mgr().HasWhiteBundle("UI/Icons"));

    Mgr().UnloadBundleCache(false);
    EXPECT_NE(Mgr().CachedBundle("ui/icons"), nullptr);
    EXPECT_EQ(Mgr().CachedBundle("ui/other"), nullptr);
    Frame();
    EXPECT_TRUE(other.Alive()); // closed without destroying what was loaded

    Mgr().UnloadBundleCache(true);
    EXPECT_EQ(Mgr().CachedBundleCount(), 0u);
    EXPECT_TRUE(Mgr().HasWhiteBundle("ui/icons")); // the list itself stays
    Mgr().RemoveWhiteBundle("ui/icons");
    Mgr().RemoveWhiteBundle("ui/icons");
    EXPECT_FALSE(Mgr().HasWhiteBundle("ui/icons"));
}

TEST_F(ResourceMgrLoad, TemplatesAreInstantiatedNeverPlacedThemselves) {
    BundleWriter writer("ui/hellowindow");
    writer.AddFileAsset("HelloWindow", AssetKind::Template, "HelloWindow.template.json",
                        R"({"name": "HelloWindow", "components": [{"type": "RectTransform", "fields": )"
                        R"({"sizeDelta": [720, 1280]}}], "children": [{"name": "Title"}]})");
    Save(Folder::Package, writer);
    SceneObject* a = Mgr().LoadGameObject("UI/HelloWindow", "HelloWindow");
    SceneObject* b = Mgr().LoadGameObject("UI/HelloWindow", "HelloWindow");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Name(), "HelloWindow");
    EXPECT_NE(a->GetTransform().Find("Title"), nullptr);
    EXPECT_NE(Cast<ObjectTemplate>(Mgr().CachedObject("ui/hellowindow:HelloWindow")), nullptr);
    EXPECT_EQ(engine.Roots().size(), 2u);
}

TEST_F(ResourceMgrLoad, AllSpritesOfABundleElseOfTheBuiltInFolder) {
    BundleWriter writer("ui/atlas");
    writer.AddFileAsset("Atlas", AssetKind::Texture, "Atlas.png", Png(4, 2));
    writer.AddSprite("Left", "Atlas", Rect{0, 0, 2, 2});
    writer.AddSprite("Right", "Atlas", Rect{2, 0, 2, 2});
    Save(Folder::Package, writer);
    std::vector<Sprite*> sprites = Mgr().LoadAllSprites("UI/Atlas");
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0]->Name(), "Left");
    EXPECT_EQ(sprites[1]->Name(), "Right");
    EXPECT_FALSE(Mgr().HasCachedObject("ui/atlas:Left"));

    package.Write("Resources/ui/builtin/One.png", Png(1, 1));
    std::vector<Sprite*> builtin = Mgr().LoadAllSprites("UI/Builtin");
    ASSERT_EQ(builtin.size(), 1u);
    EXPECT_EQ(builtin[0]->Name(), "One");
}

// A bundle that cannot be opened is not looked for again until ReInit: one warning (a damaged one: its one
// error), one look into the built-in resources per type, and the same stand-in every time.
TEST_F(ResourceMgrLoad, UnopenableBundlesAreRememberedUntilReInit) {
    package.Write("Resources/ui/loading.png", Png(5, 1));
    package.Write("StreamingAssets/ui/broken", "not a zip");
    const BuiltinResources& builtin = engine.Singleton<BuiltinResources>();
    const size_t scans = builtin.FolderScans();
    Texture* standIn = Mgr().LoadTexture("UI/Loading", "AnyName");
    ASSERT_NE(standIn, nullptr);
    for (int frame = 0; frame < 20; ++frame) {
        EXPECT_EQ(Mgr().LoadTexture("UI/Loading", "AnyName"), standIn);
        EXPECT_EQ(Mgr().LoadTexture("ui/loading", "Other"), standIn);
        EXPECT_EQ(Mgr().LoadTexture("ui/nothing", "AnyName"), nullptr);
        EXPECT_EQ(Mgr().LoadAssetBundle("ui/loading"), nullptr);
        EXPECT_EQ(Mgr().LoadAssetBundle("UI/Broken"), nullptr);
        EXPECT_EQ(Mgr().LoadUObject("ui/broken", "AnyName"), nullptr);
    }
    EXPECT_EQ(builtin.FolderScans(), scans + 3); // loading and nothing as textures, broken as any object
    ASSERT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_EQ(log.Entries()[0].text, "Bundle 'ui/loading' not found in " + Quoted(Mgr().DataPath()) + " or " +
                                         Quoted((package.Path() / "StreamingAssets").string()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Bundle 'ui/nothing' not found"));
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to open bundle 'UI/Broken'"));
    EXPECT_EQ(Mgr().CachedBundleCount(), 0u);

    // Asynchronous opens and loads know it too, and end at once.
    int calls = 0;
    Texture* loaded = nullptr;
    engine.Tasks().Start(Mgr().LoadAssetAsync<Texture>("ui/loading", "AnyName",
                                                       [&](Texture* t) {
                                                           ++calls;
                                                           loaded = t;
                                                       }),
                         ObjectId{});
    engine.Tasks().Start(Mgr().LoadAssetBundleAsync("ui/broken", [&](ResourceBundle* b) { calls += b ? 10 : 1; }),
                         ObjectId{});
    EXPECT_EQ(calls, 2); // at once: there is nothing to read
    EXPECT_EQ(loaded, standIn);
    EXPECT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(builtin.FolderScans(), scans + 3);

    // Content replaced: after ReInit they are looked for again.
    IconBundle(Folder::Download, "ui/loading", 3);
    Mgr().ReInit();
    EXPECT_EQ(Mgr().LoadTexture("UI/Loading", "Icon")->Width(), 3);
    EXPECT_EQ(Mgr().LoadTexture("ui/nothing", "AnyName"), nullptr);
    EXPECT_EQ(Mgr().LoadAssetBundle("UI/Broken"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(builtin.FolderScans(), scans + 4);
}

TEST_F(ResourceMgrLoad, MissingBundleFallsBackToTheBuiltInResourceAtTheFoldedBundleName) {
    package.Write("Resources/ui/loading.png", Png(5, 1));
    Texture* builtin = Mgr().LoadTexture("UI/Loading", "AnyName");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->Width(), 5);
    EXPECT_FALSE(Mgr().HasCachedObject("ui/loading:AnyName"));
    EXPECT_EQ(Mgr().CachedBundleCount(), 0u);
    EXPECT_EQ(Mgr().LoadTexture("UI/Nothing", "AnyName"), nullptr);
    EXPECT_EQ(Mgr().LoadGameObject("UI/Nothing", "AnyName"), nullptr);
}

TEST_F(ResourceMgrLoad, TextComesFromTheDownloadFolderElseFromTheBuiltInText) {
    package.Write("Resources/Config/servers.txt", "built-in");
    EXPECT_EQ(Mgr().LoadText("Config/servers", ".txt"), "built-in");
    data.Write("Downloads/StreamingAssets/Config/servers.txt", "\xEF\xBB\xBF"
                                                               "downloaded ✓");
    EXPECT_EQ(Mgr().LoadText("Config/servers", ".txt"), "downloaded ✓");
    // Path and extension are simply joined for the downloaded file; the built-in one is found by path alone.
    EXPECT_EQ(Mgr().LoadText("Config/serv", "ers.txt"), "downloaded ✓");
    EXPECT_EQ(Mgr().LoadText("Config/servers", ".json"), "built-in");
    EXPECT_EQ(Mgr().LoadText("Config/none", ".txt"), std::nullopt);
    Mgr().SaveTextFile("x", (data.Path() / "saved.txt").string());
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "saved.txt"));
}

TEST_F(ResourceMgrLoad, DataPathIsTheDownloadFolder) {
    EXPECT_EQ(ResourceMgr::DataPath(engine), (data.Path() / "Downloads/StreamingAssets/").string());
    EXPECT_EQ(Mgr().DataPath().back(), '/');
}

// Every open reads the manifest first; without one the bundle still opens, its dependencies do not.
class ResourceMgrManifest : public ContentFixture {};

TEST_F(ResourceMgrManifest, MissingManifestLogsTheInitialiseErrorAndStillOpensTheBundle) {
    IconBundle(Folder::Package, "ui/icons");
    IconBundle(Folder::Package, "common");
    EXPECT_NE(Mgr().LoadTexture("ui/icons", "Icon"), nullptr);
    EXPECT_FALSE(Mgr().ABManifest.Alive());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Cannot load the dependencies of bundle 'ui/icons': initialise the "
                                              "bundle manifest first (LoadABManifest)"));
    EXPECT_EQ(Mgr().CachedBundle("common"), nullptr);
    // The missing manifest bundle is warned about once, not at every open.
    EXPECT_NE(Mgr().LoadAssetBundle("common"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Bundle 'StreamingAssets' not found"));
}

TEST_F(ResourceMgrManifest, DependenciesOpenFirstAndReInitReadsTheNewManifest) {
    IconBundle(Folder::Package, "ui/icons");
    TextBundle(Folder::Package, "common");
    TextBundle(Folder::Package, "fonts");
    Manifest(Folder::Package, {{"ui/icons", {"common"}}, {"common", {}}});
    EXPECT_NE(Mgr().LoadAssetBundle("ui/icons"), nullptr);
    EXPECT_NE(Mgr().CachedBundle("common"), nullptr);
    EXPECT_EQ(Mgr().CachedBundleCount(), 2u); // the manifest bundle was closed again
    Ref<BundleManifest> first = Mgr().ABManifest;
    ASSERT_TRUE(first.Alive());

    Manifest(Folder::Download, {{"ui/icons", {"fonts", "common"}}});
    Mgr().UnloadBundle("ui/icons", false);
    Mgr().ReInit();
    EXPECT_NE(Mgr().ABManifest.Get(), first.Get());
    Mgr().LoadAssetBundle("ui/icons");
    EXPECT_NE(Mgr().CachedBundle("fonts"), nullptr);
    Frame();
    EXPECT_TRUE(first.Alive()); // closing the manifest bundle keeps the manifest
}

TEST_F(ResourceMgrManifest, UnreadableManifestLeavesTheOldOneInPlace) {
    Manifest(Folder::Package, {{"a", {}}});
    Mgr().LoadABManifest();
    Ref<BundleManifest> manifest = Mgr().ABManifest;
    ASSERT_TRUE(manifest.Alive());
    package.Write("StreamingAssets/StreamingAssets", "not a zip");
    Mgr().LoadABManifest();
    EXPECT_EQ(Mgr().ABManifest, manifest);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "StreamingAssets"));
}

struct RemapCase {
    const char* name;
    std::vector<std::string> variants; // m_Variants
    const char* in;
    const char* out;
};

TEST_F(ResourceMgrManifest, RemapVariantName) {
    Manifest(Folder::Package, {{"ui/x.hd", {}}, {"ui/x.sd", {}}, {"ui/y", {}}}, {"ui/x.hd", "ui/x.sd"});
    EXPECT_EQ(Mgr().RemapVariantName("ui/x.hd"), "ui/x.hd"); // no manifest yet: unchanged
    Mgr().LoadABManifest();
    const RemapCase cases[] = {
        {"no variants active", {}, "ui/x.hd", "ui/x.hd"},
        {"not in the variant list", {"sd"}, "ui/y", "ui/y"},
        {"the preferred variant wins", {"sd", "hd"}, "ui/x.hd", "ui/x.sd"},
        {"order of preference", {"hd", "sd"}, "ui/x.sd", "ui/x.hd"},
        {"unknown variants never win", {"uhd"}, "ui/x.sd", "ui/x.sd"},
    };
    for (const RemapCase& c : cases) {
        Mgr().m_Variants = c.variants;
        EXPECT_EQ(Mgr().RemapVariantName(c.in), c.out) << c.name;
    }
}

TEST_F(ResourceMgrManifest, DependenciesAreRemappedToTheActiveVariant) {
    Manifest(Folder::Package, {{"ui/x", {"atlas.hd"}}, {"atlas.hd", {}}, {"atlas.sd", {}}}, {"atlas.hd", "atlas.sd"});
    TextBundle(Folder::Package, "ui/x");
    TextBundle(Folder::Package, "atlas.hd");
    TextBundle(Folder::Package, "atlas.sd");
    Mgr().m_Variants = {"sd"};
    Mgr().LoadAssetBundle("ui/x");
    EXPECT_NE(Mgr().CachedBundle("atlas.sd"), nullptr);
    EXPECT_EQ(Mgr().CachedBundle("atlas.hd"), nullptr);
}

} // namespace
