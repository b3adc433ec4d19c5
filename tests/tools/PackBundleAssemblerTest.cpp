#include "backends/PngJpegImageCodec.h"
#include "core/CoreComponents.h"
#include "engine/bundle/BundleArchive.h"
#include "engine/bundle/BundleIndex.h"
#include "engine/scene/Engine.h"
#include "support/TestPaths.h"
#include "tools/BundleAssembler.h"
#include "tools/PackError.h"

#include <gtest/gtest.h>

using namespace lumbera;
using namespace lumbera::test;

namespace {

// A bundle folder "Common" in a temp content folder, assembled with the core components known.
class PackBundleAssembler : public ::testing::Test {
protected:
    PackBundleAssembler() { RegisterCoreComponents(engine.ComponentTypes()); }

    void Png(const std::string& file, int width, int height) {
        auto encoded = codec.EncodePng({width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0xff)});
        dir.Write("Common/" + file, std::string(encoded.bytes.begin(), encoded.bytes.end()));
    }
    ContentBundle Bundle() {
        auto bundles = ScanContent(dir.Path(), [](const std::string&) {});
        return bundles.at(0);
    }
    std::string ErrorOf() {
        try {
            BundleAssembler(engine, codec).Assemble(Bundle());
        } catch (const PackError& e) {
            return e.what();
        }
        return "";
    }
    // The index of the written bundle.
    BundleIndex Index(const AssembledBundle& assembled) {
        std::string error;
        auto path = dir.Path() / "out/common";
        EXPECT_TRUE(assembled.writer.Write(path, error)) << error;
        auto archive = BundleArchive::Open(path.string(), error);
        std::string json;
        EXPECT_TRUE(archive && archive->Read(BundleIndex::kFileName, json, error)) << error;
        auto index = BundleIndex::Parse(json, error);
        EXPECT_TRUE(index) << error;
        return index ? *index : BundleIndex{};
    }

    Engine engine;
    PngJpegImageCodec codec;
    TempDir dir;
};

TEST_F(PackBundleAssembler, ImagesGetOneWholeSpriteUnlessTheyListTheirs) {
    Png("Icon.png", 6, 3);
    Png("Coins.png", 8, 4);
    dir.Write("Common/Coins.sprites.json",
              R"({"sprites": [{"name": "Gold", "rect": [0, 0, 4, 4]}, {"name": "Copper", "rect": [4, 0, 4, 4],
                  "pivot": [0, 0]}]})");
    dir.Write("Common/Hello.txt", "hi");
    auto assembled = BundleAssembler(engine, codec).Assemble(Bundle());
    EXPECT_EQ(assembled.assets, 6u); // 2 textures, 3 sprites, 1 text; the sprite list is no asset of its own
    auto index = Index(assembled);
    std::vector<std::string> sprites;
    for (const auto& a : index.assets) {
        if (a.kind != AssetKind::Sprite) continue;
        sprites.push_back(a.name + "<" + a.texture + ">");
        if (a.name == "Icon") {
            EXPECT_EQ(a.rect, (Rect{0, 0, 6, 3}));
            EXPECT_EQ(a.pivot, glm::vec2(0.5f, 0.5f));
        }
        if (a.name == "Copper") {
            EXPECT_EQ(a.pivot, glm::vec2(0, 0));
        }
    }
    std::sort(sprites.begin(), sprites.end());
    EXPECT_EQ(sprites, (std::vector<std::string>{"Copper<Coins>", "Gold<Coins>", "Icon<Icon>"}));
}

TEST_F(PackBundleAssembler, FaultsNameTheFileAndWhere) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> texts; // besides Icon.png (4 x 4)
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"sheet not JSON", {{"Icon.sprites.json", "{"}}, {"Icon.sprites.json", "invalid JSON"}},
        {"sheet rect outside",
         {{"Icon.sprites.json", R"({"sprites": [{"name": "A", "rect": [0, 0, 5, 4]}]})"}},
         {"Icon.sprites.json", "/sprites/0/rect", "4 x 4"}},
        {"sheet rect empty",
         {{"Icon.sprites.json", R"({"sprites": [{"name": "A", "rect": [1, 1, 0, 2]}]})"}},
         {"/sprites/0/rect"}},
        // Other.png's whole sprite "Other" and Icon's listed "Other" would share one name.
        {"sprite made twice",
         {{"Icon.sprites.json", R"({"sprites": [{"name": "Other", "rect": [0, 0, 1, 1]}]})"}},
         {"Sprite 'Other'", "made twice"}},
        {"broken image", {{"Broken.png", "\x89PNG not really"}}, {"Broken.png"}},
        {"template",
         {{"W.template.json", R"({"name": "W", "components": [{"type": "Delay", "fields":
            {"delayTime": [1]}}]})"}},
         {"W.template.json", "/components/0/fields/delayTime"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.Path() / "Common");
        Png("Icon.png", 4, 4);
        Png("Other.png", 2, 2);
        for (const auto& [file, text] : c.texts) dir.Write("Common/" + file, text);
        std::string error = ErrorOf();
        ASSERT_NE(error, "");
        EXPECT_EQ(error.find('\n'), std::string::npos);
        for (const auto& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << m << " in " << error;
    }
}

} // namespace
