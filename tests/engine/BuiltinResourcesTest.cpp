/*
 * Checks how BuiltinResources finds and loads assets from a folder on disk. The fixture writes a
 * small tree of templates, texts, images and a script, then makes that folder the root; the tests
 * ask for assets by a path without extension together with a type. They cover the choice among
 * files that share a path, the cache, walking whole folders, and what is logged when a file is bad
 * rather than missing.
 */
#include "engine/bundle/BuiltinResources.h"
#include "engine/BundleFixture.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/template/ObjectTemplate.h"

#include <gtest/gtest.h>

using namespace lumbera;

namespace {

class BuiltinResourcesTest : public test::BundleFixture {
protected:
    BuiltinResourcesTest() {
        // Window exists both as a template and as a plain text, so the type asked for has to
        // decide between the two.
        dir.Write("Resources/UI/Window.template.json", R"({"name": "Window"})");
        dir.Write("Resources/UI/Window.json", R"({"note": "a text of the same name"})");
        dir.Write("Resources/UI/Icon.png", Png(4, 4));
        dir.Write("Resources/UI/Atlas.png", Png(8, 4));
        // Splits the 8 x 4 image into two 4 x 4 sprites, and gives a pivot only for the second.
        dir.Write(
            "Resources/UI/Atlas.sprites.json",
            R"({"sprites": [{"name": "Left", "rect": [0, 0, 4, 4]}, {"name": "Right", "rect": [4, 0, 4, 4], "pivot": [0, 0]}]})");
        dir.Write("Resources/UI/Deep/Note.txt", "deep");
        dir.Write("Resources/UI/.hidden.txt", "hidden");
        dir.Write("Resources/Lua/Main.lua", "print('hi')");
        resources.SetRoot(dir.Path() / "Resources");
    }

    // Members are initialised before the constructor's body runs, wherever they are declared, so
    // the body can already call SetRoot on it.
    BuiltinResources& resources = engine.Singleton<BuiltinResources>();
};

TEST_F(BuiltinResourcesTest, LoadsByPathWithoutExtensionAndType) {
    auto* window = resources.Load<ObjectTemplate>("UI/Window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Name(), "Window");
    auto* text = resources.Load<TextAsset>("UI/Window");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), R"({"note": "a text of the same name"})");
    // Any type: the template comes first.
    EXPECT_EQ(resources.Load("UI/Window", Asset::StaticType()), window);
    EXPECT_EQ(resources.Load<TextAsset>("Lua/Main")->Text(), "print('hi')");

    auto* icon = resources.Load<Texture>("UI/Icon");
    ASSERT_NE(icon, nullptr);
    // Icon has no sprite file beside it, so the sprite covers the whole 4 x 4 image and uses the
    // texture loaded above.
    auto* sprite = resources.Load<Sprite>("UI/Icon");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTexture(), icon);
    EXPECT_EQ(sprite->GetRect(), (Rect{0, 0, 4, 4}));

    // A missing file, a missing folder and a hidden file each give null and, as the count below
    // shows, no error.
    EXPECT_EQ(resources.Load<Texture>("UI/Missing"), nullptr);
    EXPECT_EQ(resources.Load<Texture>("Nowhere/Icon"), nullptr);
    EXPECT_EQ(resources.Load<TextAsset>("UI/.hidden"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(BuiltinResourcesTest, PathsCompareWithoutCaseAndLoadsAreCached) {
    auto* window = resources.Load<ObjectTemplate>("UI/Window");
    EXPECT_EQ(resources.Load<ObjectTemplate>("ui/window"), window);
    // A leading slash and a doubled one are ignored as well.
    EXPECT_EQ(resources.Load<ObjectTemplate>("/UI//Window"), window);
    size_t assets = engine.AssetCount();
    resources.Load<Texture>("ui/icon");
    resources.Load<Texture>("UI/Icon");
    // Two loads whose paths differ only in case create one texture between them.
    EXPECT_EQ(engine.AssetCount(), assets + 1);
}

TEST_F(BuiltinResourcesTest, LoadAllWalksTheFolderAndTheSpritesOfAnImage) {
    auto sprites = resources.LoadAll<Sprite>("UI");
    std::vector<std::string> names;
    for (Sprite* s : sprites) names.push_back(s->Name());
    // Atlas comes before Icon, and its sprites keep the order of their file. Icon adds the one
    // sprite that covers its image.
    EXPECT_EQ(names, (std::vector<std::string>{"Left", "Right", "Icon"}));
    EXPECT_EQ(sprites[1]->Pivot(), glm::vec2(0, 0));
    EXPECT_EQ(sprites[0]->GetTexture(), sprites[1]->GetTexture());

    auto texts = resources.LoadAll<TextAsset>("ui");
    ASSERT_EQ(texts.size(), 2u); // Deep/Note.txt and Window.json; the hidden file is left out
    EXPECT_EQ(texts[0]->Text(), "deep");
    // The empty path means the whole root, which adds Lua/Main.lua to the two texts under UI.
    EXPECT_EQ(resources.LoadAll<TextAsset>("").size(), 3u);
    // A path may also name a single image and then gives the sprites cut from it.
    EXPECT_EQ(resources.LoadAll<Sprite>("UI/Atlas").size(), 2u);
    EXPECT_TRUE(resources.LoadAll<Sprite>("Nowhere").empty());
}

TEST_F(BuiltinResourcesTest, ABadFileLogsOnceNamingItsPath) {
    dir.Write("Resources/UI/Broken.template.json", R"({"name": "B", "components": [{"type": "Nope"}]})");
    dir.Write("Resources/UI/Fake.png", "not really");
    EXPECT_EQ(resources.Load<ObjectTemplate>("UI/Broken"), nullptr);
    // The second try gives null again but adds no second log line.
    EXPECT_EQ(resources.Load<ObjectTemplate>("UI/Broken"), nullptr);
    EXPECT_EQ(resources.Load<Sprite>("UI/Fake"), nullptr);
    // One line for the template and two for the image: its texture fails first, then the sprite
    // that needs it.
    ASSERT_EQ(log.Count(LogLevel::Error), 3u) << (log.Entries().empty() ? "" : log.Entries().back().text);
    EXPECT_EQ(log.Entries()[0].text,
              "Template 'UI/Broken' in the built-in resources: /components/0/type: unknown component type 'Nope'");
    EXPECT_EQ(log.Entries()[1].text,
              "Failed to load texture 'UI/Fake' from the built-in resources (UI/Fake.png): not a PNG or JPEG file");
    EXPECT_EQ(log.Entries()[2].text,
              "Failed to load sprite 'UI/Fake' from the built-in resources: its texture 'Fake' did not load");
}

TEST_F(BuiltinResourcesTest, NothingLoadsWithoutARoot) {
    // A second instance on the same engine, which was never given a root; the fixture's own
    // instance already has one.
    BuiltinResources unset(engine);
    EXPECT_EQ(unset.Load<TextAsset>("Lua/Main"), nullptr);
    EXPECT_TRUE(unset.LoadAll<TextAsset>("").empty());
}

} // namespace
