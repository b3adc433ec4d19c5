// Templates loaded through the resource manager find the assets they name in other bundles through its caches.
#include "ContentFixture.h"

#include "engine/assets/Sprite.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"

using namespace lumbera;
using lumbera::test::ContentFixture;
using lumbera::test::Folder;

namespace {

class TemplateAssetRef : public ContentFixture {
protected:
    void SetUp() override {
        RegisterUiComponents(engine.ComponentTypes());
        Manifest(Folder::Package, {{"ui/login", {}}, {"ui/icons", {}}});
        IconBundle(Folder::Package, "ui/icons");
        BundleWriter login("ui/login");
        login.AddFileAsset("Window", AssetKind::Template, "Window.template.json", R"({"name": "Window", "children": [
            {"name": "Icon", "components": [{"type": "Image", "fields": {"sprite": {"asset": "Icon", "bundle": "UI/Icons"}}}]}
        ]})");
        Save(Folder::Package, login);
    }
};

// The other bundle is opened (it need not be a dependency) and its sprite is the one the cache holds.
TEST_F(TemplateAssetRef, OtherBundlesOpenThroughTheCaches) {
    SceneObject* window = Mgr().LoadGameObject("ui/login", "Window");
    ASSERT_NE(window, nullptr);
    Sprite* sprite = window->Find("Icon")->GetComponent<Image>()->GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite, Mgr().LoadSprite("ui/icons", "Icon"));
    EXPECT_NE(Mgr().CachedBundle("ui/icons"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// Unloaded with its objects and loaded again, the sprite is found anew for the next window.
TEST_F(TemplateAssetRef, ANewCopyFindsTheAssetOfAReloadedBundle) {
    ASSERT_NE(Mgr().LoadGameObject("ui/login", "Window"), nullptr);
    Mgr().UnloadBundle("ui/icons", true);
    Frame();
    SceneObject* window = Mgr().LoadGameObject("ui/login", "Window");
    ASSERT_NE(window, nullptr);
    Sprite* sprite = window->Find("Icon")->GetComponent<Image>()->GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite, Mgr().LoadSprite("ui/icons", "Icon"));
}

TEST_F(TemplateAssetRef, AMissingBundleLeavesTheFieldEmptyAndSaysSo) {
    std::filesystem::remove(BundlePath(Folder::Package, "ui/icons"));
    SceneObject* window = Mgr().LoadGameObject("ui/login", "Window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Find("Icon")->GetComponent<Image>()->GetSprite(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Template 'Window' in bundle 'ui/login': "
                                                "/children/0/components/0/fields/sprite: no sprite 'Icon' in bundle "
                                                "'UI/Icons'; the field stays empty"));
}

} // namespace
