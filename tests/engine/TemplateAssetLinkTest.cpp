/*
 * Checks that assets named in a template's JSON are found, whether they lie in the template's own
 * bundle, in another bundle or in the built-in resource folder. The tests write bundle files, open
 * them in the engine and load a template, which is when its references are looked up and a missing
 * asset is warned about. Instantiate then makes a copy whose components should hold the very
 * objects the bundles hand out. References to another bundle go through the load function of
 * OtherBundleAssets, so that bundle has to be open and the function set before the template loads.
 */
#include "engine/BundleFixture.h"
#include "engine/TemplateFixture.h"
#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/bundle/BuiltinResources.h"
#include "engine/bundle/TemplateAssetLinks.h"
#include "engine/template/ObjectTemplate.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "support/FontFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

using namespace lumbera;

namespace {

// A window whose label and icon come from bundles: its own ("ui/login") and, by name, another ("common").
constexpr const char* kWindow = R"({"name": "Window", "children": [
    {"name": "Title", "components": [{"type": "Text", "fields": {"text": "友情提示", "font": {"asset": "Title"}}}]},
    {"name": "Icon", "components": [{"type": "Image", "fields": {"sprite": {"asset": "Gold", "bundle": "common"}}}]}
]})";

// Holds the bundles a test has opened by name, and the files shared by the whole suite. The UI
// types are registered in the constructor because kWindow names Text and Image as component types.
class TemplateAssetLinkTest : public test::BundleFixture {
protected:
    TemplateAssetLinkTest() { RegisterUiComponents(engine.ComponentTypes()); }

    // "common" with the sprite Gold; "ui/login" with the window and, when asked, its font. Bundle files with
    // the font are written once per test program: deflating the font file is what takes time.
    static void SetUpTestSuite() { written = new std::map<std::pair<std::string, bool>, std::string>(); }
    // The files are kept until the last test of the suite has run, since later tests open the ones
    // written by earlier ones.
    static void TearDownTestSuite() {
        for (const auto& [key, path] : *written) std::filesystem::remove(path);
        delete written;
    }
    // Opens "ui/login", writing its file first if this pair of window text and font choice is new.
    // Without the font the window still refers to "Title", which gives a template whose own asset
    // is missing.
    ResourceBundle* OpenLogin(const std::string& window = kWindow, bool withFont = true) {
        // Looking up a new pair inserts an empty path, which is the sign that the file is still to
        // be written. Being a reference, path stores the name in the map for the next caller.
        std::string& path = (*written)[{window, withFont}];
        if (path.empty()) {
            BundleWriter login("ui/login");
            login.AddFileAsset("Window", AssetKind::Template, "Window.template.json", window);
            if (withFont) login.AddFileAsset("Title", AssetKind::Font, "Title.ttf", test::DefaultFontBytes());
            // The process id keeps test programs running side by side apart. The map's size tells
            // the files of one program apart; the new entry is already counted, so the first file
            // ends in -1.
            path = (std::filesystem::temp_directory_path() /
                    ("lumbera-login-" + std::to_string(::getpid()) + "-" + std::to_string(written->size())))
                       .string();
            std::string error;
            EXPECT_TRUE(login.Write(path, error)) << error;
        }
        return ResourceBundle::Open(engine, path, "ui/login");
    }
    // Writes and opens a new "common" at each call. The sprite Gold is a 4 x 4 piece of the 8 x 4
    // texture Coins, which it refers to by name. The caller must put the result in open, or the
    // linked lookup does not find it.
    ResourceBundle* OpenCommon() {
        BundleWriter common("common");
        common.AddFileAsset("Coins", AssetKind::Texture, "Coins.png", Png(8, 4));
        common.AddSprite("Gold", "Coins", Rect{0, 0, 4, 4});
        return ResourceBundle::Open(engine, Write(common), "common");
    }
    // Other bundles reached as the resource manager reaches them: by name, among those this test opened.
    void LinkOtherBundles() {
        engine.Singleton<OtherBundleAssets>().load = [this](std::string_view bundle, std::string_view asset,
                                                            const TypeInfo& type) -> Asset* {
            // A name that is not in open, or a Ref that no longer holds a bundle, gives a null
            // asset, which the template reports as missing.
            auto it = open.find(std::string(bundle));
            ResourceBundle* b = it == open.end() ? nullptr : it->second.Get();
            return b ? b->LoadAsset(asset, type) : nullptr;
        };
    }

    std::map<std::string, Ref<ResourceBundle>> open;
    static std::map<std::pair<std::string, bool>, std::string>* written;
};

std::map<std::pair<std::string, bool>, std::string>* TemplateAssetLinkTest::written = nullptr;

TEST_F(TemplateAssetLinkTest, FontsOfABundleLoadAndMeasure) {
    ResourceBundle* login = OpenLogin();
    ASSERT_NE(login, nullptr);
    auto* font = login->LoadAsset<Font>("Title");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Name(), "Title");
    // Four characters at size 20, about one em wide each, make 80; the tolerance of 8 allows for
    // the font's own widths.
    EXPECT_NEAR(font->MeasureLine("友情提示", 20, FontStyle::Normal).width, 80, 8);
    // Asking by the base type must give the object already loaded as a Font, not a second one.
    EXPECT_EQ(login->LoadAsset("Title", Asset::StaticType()), font);
}

TEST_F(TemplateAssetLinkTest, AFontThatDoesNotOpenFailsWithOneLine) {
    BundleWriter fonts("ui/fonts");
    fonts.AddFileAsset("Bad", AssetKind::Font, "Bad.ttf", test::BrokenFontBytes());
    ResourceBundle* bundle = ResourceBundle::Open(engine, Write(fonts), "ui/fonts");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->LoadAsset<Font>("Bad"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to load font 'Bad' from bundle 'ui/fonts' (Bad.ttf): not a "
                                              "TrueType or OpenType font"));
    // Without a font engine wired the reason is that.
    engine.GetServices().fonts.Unwire();
    // The font bytes are good here, so the missing font engine is what makes the load fail.
    EXPECT_EQ(OpenLogin()->LoadAsset<Font>("Title"), nullptr);
    EXPECT_TRUE(log.Contains("No font engine is wired into this engine"));
}

TEST_F(TemplateAssetLinkTest, ReferencesFindTheirAssetsWhenTheTemplateLoads) {
    open["common"] = OpenCommon();
    LinkOtherBundles();
    ResourceBundle* login = OpenLogin();
    auto* window = login->LoadAsset<ObjectTemplate>("Window");
    ASSERT_NE(window, nullptr);
    SceneObject* copy = window->Instantiate();
    ASSERT_NE(copy, nullptr);
    auto* text = copy->Find("Title")->GetComponent<Text>();
    // Comparing pointers shows that the template and a direct load share one asset.
    EXPECT_EQ(text->GetFont(), login->LoadAsset<Font>("Title"));
    EXPECT_EQ(copy->Find("Icon")->GetComponent<Image>()->GetSprite(), open["common"]->LoadAsset<Sprite>("Gold"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// Content that lost an asset still opens: the field stays empty, with one warning naming the template, the
// JSON path and the asset.
TEST_F(TemplateAssetLinkTest, AnAssetThatIsNotThereLeavesTheFieldEmpty) {
    struct Case {
        const char* what;
        bool commonOpen;
        bool linked;
        bool withFont;
        std::vector<std::string> warnings;
    };
    // The first row leaves the font out of the login bundle, the second does not open "common",
    // and the third opens it but sets no load function. One thing is missing per row, so one
    // warning is expected from each.
    const Case cases[] = {
        {"own asset missing",
         true,
         true,
         false,
         {"Template 'Window' in bundle 'ui/login': /children/0/components/0/fields/font: no font 'Title' in "
          "bundle 'ui/login'; the field stays empty"}},
        {"other bundle missing",
         false,
         true,
         true,
         {"Template 'Window' in bundle 'ui/login': /children/1/components/0/fields/sprite: no sprite 'Gold' in "
          "bundle 'common'; the field stays empty"}},
        {"nothing reaches other bundles",
         true,
         false,
         true,
         {"/children/1/components/0/fields/sprite: no sprite 'Gold' in bundle 'common': nothing opens other "
          "bundles in this engine; the field stays empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A "common" left over from the first row would let the second find its sprite.
        open.clear();
        if (c.commonOpen) open["common"] = OpenCommon();
        // Cleared before the choice below, or the function set for the second row would still
        // serve the third.
        engine.Singleton<OtherBundleAssets>().load = nullptr;
        if (c.linked) LinkOtherBundles();
        // Warnings are counted per row, so those of the row before must be gone before the
        // template loads.
        log.Clear();
        ResourceBundle* login = OpenLogin(kWindow, c.withFont);
        auto* window = login->LoadAsset<ObjectTemplate>("Window");
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(log.Count(LogLevel::Warning), c.warnings.size());
        for (const std::string& w : c.warnings) EXPECT_TRUE(log.Contains(LogLevel::Warning, w)) << w;
        SceneObject* copy = window->Instantiate();
        ASSERT_NE(copy, nullptr);
        Text* text = copy->Find("Title")->GetComponent<Text>();
        Image* image = copy->Find("Icon")->GetComponent<Image>();
        // The two references stand or fall separately: the font depends on the login bundle alone,
        // the sprite on "common" being both open and linked.
        EXPECT_EQ(text->GetFont() != nullptr, c.withFont);
        EXPECT_EQ(image->GetSprite() != nullptr, c.commonOpen && c.linked);
        // Closes the bundle with its assets, and the step lets that take effect, so the next row
        // loads its own "Window" rather than this one.
        login->Close(true);
        engine.Step(0.02);
    }
}

// A template whose reference leads back to itself loads once, without looping; that reference stays empty.
TEST_F(TemplateAssetLinkTest, AReferenceBackToTheTemplateItselfEndsTheLoop) {
    test::Gauge::Register(engine.ComponentTypes());
    BundleWriter loop("loop");
    loop.AddFileAsset(
        "Self", AssetKind::Template, "Self.template.json",
        R"({"name": "Self", "components": [{"type": "Gauge", "fields": {"target": {"asset": "Self"}}}]})");
    ResourceBundle* bundle = ResourceBundle::Open(engine, Write(loop), "loop");
    auto* self = bundle->LoadAsset<ObjectTemplate>("Self");
    ASSERT_NE(self, nullptr);
    // The reference is looked up while Self is still loading, so it finds no finished asset and is
    // reported like a missing one.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "/components/0/fields/target: no asset 'Self' in bundle 'loop'"));
    EXPECT_EQ(bundle->LoadAsset<ObjectTemplate>("Self"), self);
}

// After the referenced asset's bundle is unloaded with its assets and opened again, a new copy of the
// template finds the asset anew.
TEST_F(TemplateAssetLinkTest, ACopyMadeAfterTheAssetWasReloadedFindsItAgain) {
    open["common"] = OpenCommon();
    LinkOtherBundles();
    auto* window = OpenLogin()->LoadAsset<ObjectTemplate>("Window");
    ASSERT_NE(window, nullptr);
    // The template stays loaded while the sprite it found goes away, so a copy that reused the
    // earlier result could not get the new sprite.
    open["common"]->Close(true);
    engine.Step(0.02); // the sprite is gone
    open["common"] = OpenCommon();
    SceneObject* copy = window->Instantiate();
    ASSERT_NE(copy, nullptr);
    Sprite* sprite = copy->Find("Icon")->GetComponent<Image>()->GetSprite();
    ASSERT_NE(sprite, nullptr);
    // The comparison is with the reopened bundle's sprite, which shows that the copy has the new
    // object.
    EXPECT_EQ(sprite, open["common"]->LoadAsset<Sprite>("Gold"));
}

// The template asks for plain "Title" while the font is loaded as "UI/Title": the name is taken
// relative to the template's own folder.
TEST_F(TemplateAssetLinkTest, BuiltInTemplatesFindFontsOfTheirFolder) {
    dir.Write("Resources/UI/Title.ttf", test::DefaultFontBytes());
    dir.Write("Resources/UI/Window.template.json",
              R"({"name": "Window", "components": [{"type": "Text", "fields": {"font": {"asset": "Title"}}}]})");
    auto& builtin = engine.Singleton<BuiltinResources>();
    // The root has to be set before the loads, as their paths are looked up under it.
    builtin.SetRoot(dir.Path() / "Resources");
    auto* font = builtin.Load<Font>("UI/Title");
    ASSERT_NE(font, nullptr);
    auto* window = builtin.Load<ObjectTemplate>("UI/Window");
    ASSERT_NE(window, nullptr);
    SceneObject* copy = window->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<Text>()->GetFont(), font);
}

} // namespace
