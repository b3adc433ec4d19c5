/*
 * Writes good bundles into the temp folder, opens them on the fixture's engine and checks what
 * loading by name and type gives back. An asset is made at its first load and kept by the open
 * bundle, so repeated loads give the same object, a sprite shares its texture and a failure is
 * logged once. Closing ends loading and either destroys the loaded assets or leaves them to their
 * holders. The last tests cover a missing image codec, template copies and the manifest bundle.
 */
#include "engine/BundleFixture.h"
#include "engine/TemplateFixture.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/template/ObjectTemplate.h"

#include <gtest/gtest.h>

using namespace lumbera;

namespace {

class BundleReadTest : public test::BundleFixture {
protected:
    // A bundle with one asset of every kind; "Icon" is both a texture and its sprite.
    std::string WriteSample() {
        // The tests rely on the order of these entries: an untyped load of 'Icon' expects the
        // texture, and LoadAllAssets expects 'Icon' before 'IconLeft'.
        BundleWriter w("ui/sample");
        w.AddFileAsset("Icon", AssetKind::Texture, "Icon.png", Png(4, 2));
        w.AddSprite("Icon", "Icon", Rect{0, 0, 4, 2});
        // The one sprite with its own pivot and border; the sprite above leaves both at their
        // defaults.
        w.AddSprite("IconLeft", "Icon", Rect{0, 0, 2, 2}, {0, 1}, {1, 0, 0, 1});
        // Starts with a UTF-8 byte order mark, which Text() must leave out: the test expects plain
        // 'hello'.
        w.AddFileAsset("Readme", AssetKind::Text, "Readme.txt", "\xEF\xBB\xBFhello");
        // The length is given because the data starts with a NUL, where a plain literal would end.
        w.AddFileAsset("Blob", AssetKind::Bytes, "Blob.bytes", std::string("\0\1\2", 3));
        // Not playable audio: the clip must hand these bytes back unchanged, so the load may not
        // depend on decoding them.
        w.AddFileAsset("Click", AssetKind::Audio, "Click.ogg", "OggS....");
        w.AddFileAsset("Panel", AssetKind::Template, "Panel.template.json", R"({"name": "Panel"})");
        return Write(w);
    }
};

TEST_F(BundleReadTest, TypedLoadsReturnTheAssetOfThatType) {
    ResourceBundle* bundle = ResourceBundle::Open(engine, WriteSample(), "ui/sample");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->Name(), "ui/sample");

    auto* texture = bundle->LoadAsset<Texture>("Icon");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 4);
    EXPECT_EQ(texture->Height(), 2);
    // The far corner of the 4 x 2 image, so swapped dimensions or missing rows would show.
    EXPECT_EQ(texture->PixelAt(3, 1), 0xFF0000FFu);

    auto* sprite = bundle->LoadAsset<Sprite>("Icon");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTexture(), texture);
    EXPECT_EQ(sprite->GetRect(), (Rect{0, 0, 4, 2}));
    EXPECT_EQ(sprite->Pivot(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(bundle->LoadAsset<Sprite>("IconLeft")->Pivot(), glm::vec2(0, 1));
    EXPECT_EQ(bundle->LoadAsset<Sprite>("IconLeft")->Border(), glm::vec4(1, 0, 0, 1));
    EXPECT_FALSE(sprite->HasBorder());

    auto* text = bundle->LoadAsset<TextAsset>("Readme");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "hello");
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("Blob")->Bytes(), std::string("\0\1\2", 3));
    auto* clip = bundle->LoadAsset<AudioClip>("Click");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Format(), "ogg");
    EXPECT_EQ(clip->Bytes(), "OggS....");
    EXPECT_NE(bundle->LoadAsset<ObjectTemplate>("Panel"), nullptr);

    // Any type: the first of the name in the index, which lists a texture before its sprite.
    EXPECT_EQ(bundle->LoadAsset("Icon", Asset::StaticType()), texture);
    // Wrong type or name: absent, and nothing logged.
    EXPECT_EQ(bundle->LoadAsset<Texture>("Readme"), nullptr);
    EXPECT_EQ(bundle->LoadAsset<Texture>("Nope"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(BundleReadTest, EachAssetIsMadeOnceWhileTheBundleIsOpen) {
    ResourceBundle* bundle = ResourceBundle::Open(engine, WriteSample(), "ui/sample");
    ASSERT_NE(bundle, nullptr);
    size_t before = engine.AssetCount();
    Texture* first = bundle->LoadAsset<Texture>("Icon");
    EXPECT_EQ(bundle->LoadAsset<Texture>("Icon"), first);
    EXPECT_EQ(bundle->LoadAsset("Icon", Asset::StaticType()), first);
    // The sprite reuses the loaded texture instead of decoding it again.
    bundle->LoadAsset<Sprite>("Icon");
    // One texture and one sprite, although the texture was asked for three times and the sprite
    // needs it as well.
    EXPECT_EQ(engine.AssetCount(), before + 2);

    // A loaded asset destroyed meanwhile is made afresh rather than handed out dead.
    ObjectId firstId = first->Id();
    engine.DestroyImmediate(first);
    Texture* second = bundle->LoadAsset<Texture>("Icon");
    ASSERT_NE(second, nullptr);
    // Ids are compared because the new texture may get the address of the destroyed one, so the
    // pointers could be equal.
    EXPECT_NE(second->Id(), firstId);
}

TEST_F(BundleReadTest, LoadAllAssetsListsEveryAssetOfTheTypeInIndexOrder) {
    ResourceBundle* bundle = ResourceBundle::Open(engine, WriteSample(), "ui/sample");
    ASSERT_NE(bundle, nullptr);
    auto sprites = bundle->LoadAllAssets<Sprite>();
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0]->Name(), "Icon");
    EXPECT_EQ(sprites[1]->Name(), "IconLeft");
    EXPECT_EQ(bundle->LoadAllAssets<TextAsset>().size(), 2u); // text and bytes
    // Seven entries against the six names below: GetAllAssetNames is sorted and lists 'Icon' once
    // for its texture and its sprite.
    EXPECT_EQ(bundle->LoadAllAssets(Asset::StaticType()).size(), 7u);
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"Blob", "Click", "Icon", "IconLeft", "Panel", "Readme"}));
}

TEST_F(BundleReadTest, CloseDestroysLoadedAssetsOnlyWhenAsked) {
    for (bool destroyLoaded : {false, true}) {
        SCOPED_TRACE(destroyLoaded);
        ResourceBundle* bundle = ResourceBundle::Open(engine, WriteSample(), "ui/sample");
        ASSERT_NE(bundle, nullptr);
        // Refs can be asked about their objects after those are gone, which raw pointers can not.
        Ref<ResourceBundle> bundleRef(bundle);
        Ref<Texture> texture(bundle->LoadAsset<Texture>("Icon"));
        Ref<Sprite> sprite(bundle->LoadAsset<Sprite>("Icon"));

        bundle->Close(destroyLoaded);
        bundle->Close(destroyLoaded); // a second close does nothing
        EXPECT_FALSE(bundle->IsOpen());
        EXPECT_EQ(bundle->LoadAsset<Texture>("Icon"), nullptr);
        // The bundle pointer must not be used past this step: the closed bundle object is gone
        // afterwards in both passes.
        engine.Step(0.02);

        EXPECT_FALSE(bundleRef.Alive());
        EXPECT_EQ(texture.Alive(), !destroyLoaded);
        EXPECT_EQ(sprite.Alive(), !destroyLoaded);
    }
}

TEST_F(BundleReadTest, ASpriteOutsideItsTextureFailsAlone) {
    BundleWriter w("ui/atlas");
    w.AddFileAsset("Atlas", AssetKind::Texture, "Atlas.png", Png(8, 8));
    // Reaches the edge exactly, 4 + 4 = 8, and is accepted; 'Outside' ends at 6 + 4 = 10 in a
    // texture 8 wide.
    w.AddSprite("Inside", "Atlas", Rect{4, 4, 4, 4});
    w.AddSprite("Outside", "Atlas", Rect{6, 0, 4, 4});
    // The first and third border values add up to 5, more than the rectangle's width of 4.
    w.AddSprite("Bordered", "Atlas", Rect{0, 0, 4, 4}, {0.5f, 0.5f}, {2, 2, 3, 0});
    ResourceBundle* bundle = ResourceBundle::Open(engine, Write(w), "ui/atlas");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->LoadAsset<Sprite>("Outside"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to load sprite 'Outside' from bundle 'ui/atlas': rect [6, 0, 4, "
                                              "4] does not lie inside the texture 'Atlas' (8 x 8)"));
    EXPECT_NE(bundle->LoadAsset<Sprite>("Inside"), nullptr);
    // A failed entry is not tried again, so it logs once.
    EXPECT_EQ(bundle->LoadAsset<Sprite>("Outside"), nullptr);
    // Counted before 'Bordered' is loaded, which logs an error of its own.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    // So does one whose border is wider than its rectangle.
    EXPECT_EQ(bundle->LoadAsset<Sprite>("Bordered"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to load sprite 'Bordered' from bundle 'ui/atlas': border"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "does not fit the sprite's rect [0, 0, 4, 4]"));
}

TEST_F(BundleReadTest, TexturesNeedAWiredCodec) {
    std::string path = WriteSample();
    // The bundle still opens without a codec, because images are decoded when a texture is loaded
    // and not when the bundle is opened.
    engine.GetServices().imageCodec.Unwire();
    ResourceBundle* bundle = ResourceBundle::Open(engine, path, "ui/sample");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->LoadAsset<Texture>("Icon"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to load texture 'Icon' from bundle 'ui/sample' (Icon.png): No "
                                              "image codec is wired into this engine"));
}

TEST_F(BundleReadTest, ATemplateFromABundleBuildsCopiesWhoseReferencesPointInside) {
    // Must come before the load: a template that uses an unregistered component type fails to
    // load.
    test::Gauge::Register(engine.ComponentTypes());
    BundleWriter w("ui/login");
    // The ref names the child 'Ok', so in a copy it must lead to that copy's own child.
    w.AddFileAsset("Login", AssetKind::Template, "Login.template.json", R"({"name": "Login",
        "components": [{"type": "Gauge", "fields": {"target": {"ref": "Ok", "component": "Gauge"}}}],
        "children": [{"name": "Ok", "components": [{"type": "Gauge"}]}]})");
    ResourceBundle* bundle = ResourceBundle::Open(engine, Write(w), "ui/login");
    ASSERT_NE(bundle, nullptr);
    auto* login = bundle->LoadAsset<ObjectTemplate>("Login");
    ASSERT_NE(login, nullptr);
    // Loading a template puts nothing in the scene; the two roots counted below come from
    // Instantiate.
    EXPECT_TRUE(engine.Roots().empty());
    SceneObject* first = login->Instantiate();
    SceneObject* second = login->Instantiate();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(engine.Roots().size(), 2u);
    // Both copies are checked, as a target shared between them would match one at most.
    for (SceneObject* copy : {first, second})
        EXPECT_EQ(copy->GetComponent<test::Gauge>()->target.id, copy->Find("Ok")->GetComponent<test::Gauge>()->Id());
}

TEST_F(BundleReadTest, TheManifestBundleGivesTheManifest) {
    BundleManifestData data;
    // 'ui/shop.hd' needs 'common' directly and again through 'ui/login', yet GetAllDependencies
    // must list it once.
    data.bundles = {{"common", {}}, {"ui/login", {"common"}}, {"ui/shop.hd", {"common", "ui/login"}}};
    data.variants = {"ui/shop.hd"};
    BundleWriter w(std::string(BundleManifest::kBundleName));
    w.AddManifest(data);
    ResourceBundle* bundle = ResourceBundle::Open(engine, Write(w), "StreamingAssets");
    ASSERT_NE(bundle, nullptr);
    auto* manifest = bundle->LoadAsset<BundleManifest>(BundleManifest::kAssetName);
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->Data(), data);
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"common", "ui/login", "ui/shop.hd"}));
    EXPECT_EQ(manifest->GetAllDependencies("ui/shop.hd"), (std::vector<std::string>{"common", "ui/login"}));
    EXPECT_TRUE(manifest->GetAllDependencies("unknown").empty());
    EXPECT_EQ(manifest->GetAllAssetBundlesWithVariant(), (std::vector<std::string>{"ui/shop.hd"}));

    // Closing without destroying keeps the manifest for whoever took it.
    Ref<BundleManifest> kept(manifest);
    bundle->Close(false);
    // The step gives a delayed destruction the chance to happen, so Alive shows that the manifest
    // was really left alone.
    engine.Step(0.02);
    EXPECT_TRUE(kept.Alive());
}

} // namespace
