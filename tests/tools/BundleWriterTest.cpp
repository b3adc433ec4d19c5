/*
 * Writes small bundles through BundleWriter and checks the resulting files from three sides: raw
 * bytes, the zip directory as libzip reads it, and the index as the engine's own reader parses it.
 * Assets are first added to a writer, and one Write call then either produces the file or returns
 * an error text. The tests hold that output depends on the set of assets and not on add order or
 * time zone, and that a refused write leaves nothing at the target path.
 */
#include "engine/BundleFixture.h"
#include "engine/bundle/BundleArchive.h"
#include "engine/bundle/BundleIndex.h"
#include "tools/ZipWriter.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <ctime>
#include <optional>

using namespace lumbera;

namespace {

class BundleWriterTest : public test::BundleFixture {
protected:
    // The same assets, added in the order given.
    BundleWriter Sample(bool reversed) {
        // The reversed order adds the sprite before the texture it names, so a reference to an
        // asset must not be resolved until Write.
        BundleWriter w("ui/sample");
        auto texture = [&] { w.AddFileAsset("Icon", AssetKind::Texture, "img/Icon.png", Png(3, 3)); };
        auto sprite = [&] { w.AddSprite("Icon", "Icon", Rect{0, 0, 3, 3}, {0.25f, 0.5f}); };
        auto text = [&] { w.AddFileAsset("About", AssetKind::Text, "About.txt", std::string(2000, 'a')); };
        if (reversed) {
            text();
            sprite();
            texture();
        } else {
            texture();
            sprite();
            text();
        }
        return w;
    }

    // Names come back in directory order without sorting, so comparing the result with a list also
    // checks the order of the entries.
    std::vector<std::string> EntryNames(const std::string& path) {
        int code = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
        EXPECT_NE(zip, nullptr);
        std::vector<std::string> names;
        // EXPECT_NE does not stop the function, so a failed open has to return here before the
        // handle is used.
        if (!zip) return names;
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
            names.push_back(zip_get_name(zip, zip_uint64_t(i), 0));
        // libzip owns the name strings, so they are copied into the vector before the archive is
        // discarded.
        zip_discard(zip);
        return names;
    }
};

// Sets the process time zone for a scope.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // The old value is copied because setenv may invalidate the pointer from getenv. An empty
        // optional means TZ was unset, which the destructor restores by unsetting it again.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        // The C library picks up a changed TZ for its local-time functions through tzset.
        tzset();
    }
    ~TimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST_F(BundleWriterTest, TheSameAssetsGiveTheSameBytes) {
    std::string a = ReadBytes(Write(Sample(false), "a"));
    std::string b = ReadBytes(Write(Sample(false), "b"));
    std::string reversed = ReadBytes(Write(Sample(true), "c"));
    std::string elsewhere;
    {
        TimeZone zone("Pacific/Kiritimati"); // UTC+14: a local-time mix-up shows as another stored date
        elsewhere = ReadBytes(Write(Sample(false), "d"));
    }
    // Two empty strings would also compare equal, so the comparisons below mean something only
    // once there are bytes.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, reversed);
    EXPECT_EQ(a, elsewhere);
    // The first local header's stored time and date: 00:00:00 on 2020-01-01.
    ASSERT_GT(a.size(), 14u);
    EXPECT_EQ(uint8_t(a[10]) | uint8_t(a[11]) << 8, 0);
    // A zip date packs years since 1980 from bit 9, the month from bit 5 and the day below: 40 *
    // 512 + 32 + 1 = 20513, stored low byte first.
    EXPECT_EQ(uint8_t(a[12]) | uint8_t(a[13]) << 8, (2020 - 1980) << 9 | 1 << 5 | 1);
}

TEST_F(BundleWriterTest, EntriesAreSortedAndTheIndexListsAssetsByNameThenType) {
    std::string path = Write(Sample(true));
    EXPECT_EQ(EntryNames(path), (std::vector<std::string>{"About.txt", "bundle.json", "img/Icon.png"}));

    std::string error;
    auto archive = BundleArchive::Open(path, error);
    ASSERT_NE(archive, nullptr) << error;
    std::string json;
    ASSERT_TRUE(archive->Read("bundle.json", json, error)) << error;
    auto index = BundleIndex::Parse(json, error);
    ASSERT_TRUE(index) << error;
    EXPECT_EQ(index->name, "ui/sample");
    ASSERT_EQ(index->assets.size(), 3u);
    EXPECT_EQ(index->assets[0].name, "About");
    // Texture and sprite are both called Icon, so only the type decides their order, with the
    // texture first even though it was added last.
    EXPECT_EQ(index->assets[1].kind, AssetKind::Texture);
    EXPECT_EQ(index->assets[2].kind, AssetKind::Sprite);
    EXPECT_EQ(index->assets[2].pivot, glm::vec2(0.25f, 0.5f));
}

TEST_F(BundleWriterTest, BadInputIsRefusedAndWritesNoFile) {
    struct Case {
        const char* label;
        std::function<void(BundleWriter&)> add;
        const char* error;
    };
    // Each entry breaks one rule. The two texts named A use different files, for example, so only
    // the clash of name and type can cause the refusal.
    const Case cases[] = {
        {"same name and type",
         [](BundleWriter& w) {
             w.AddFileAsset("A", AssetKind::Text, "A.txt", "1");
             w.AddFileAsset("A", AssetKind::Text, "A2.txt", "2");
         },
         "two assets are the text 'A'"},
        {"same file",
         [](BundleWriter& w) {
             w.AddFileAsset("A", AssetKind::Text, "x.txt", "1");
             w.AddFileAsset("B", AssetKind::Text, "x.txt", "2");
         },
         "the file 'x.txt' of the text 'B' is taken"},
        {"file named like the index",
         [](BundleWriter& w) { w.AddFileAsset("A", AssetKind::Text, "bundle.json", "{}"); },
         "the file 'bundle.json' of the text 'A' is taken"},
        {"sprite without its texture",
         [](BundleWriter& w) {
             w.AddSprite("S", "T", Rect{0, 0, 1, 1});
         },
         "the sprite 'S' names the texture 'T', which is not in the bundle"},
        {"no name", [](BundleWriter& w) { w.AddFileAsset("", AssetKind::Bytes, "x.bytes", ""); },
         "an asset of type bytes has no name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BundleWriter w("ui/bad");
        c.add(w);
        std::string error;
        // The cases share one path, so a file left by one case would also fail the existence check
        // of the next.
        auto path = dir.Path() / "ui/bad";
        EXPECT_FALSE(w.Write(path, error));
        EXPECT_EQ(error, std::string("Cannot write bundle 'ui/bad': ") + c.error);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(BundleWriterTest, AWriteThatFailsLeavesNoPartialFile) {
    // A plain file stands where the writer needs a folder, so the write fails before a bundle can
    // be created.
    dir.Write("blocker", "a file where a folder should be");
    BundleWriter w("ui/x");
    w.AddFileAsset("A", AssetKind::Text, "A.txt", "1");
    std::string error;
    EXPECT_FALSE(w.Write(dir.Path() / "blocker" / "x", error));
    EXPECT_TRUE(error.starts_with("Cannot write bundle 'ui/x': cannot make folder")) << error;
    // An existing bundle is replaced whole.
    auto path = dir.Path() / "ui/x";
    ASSERT_TRUE(w.Write(path, error)) << error;
    // The writer keeps its assets after Write, so the second bundle holds both A and B.
    w.AddFileAsset("B", AssetKind::Text, "B.txt", "2");
    ASSERT_TRUE(w.Write(path, error)) << error;
    EXPECT_EQ(EntryNames(path.string()), (std::vector<std::string>{"A.txt", "B.txt", "bundle.json"}));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".partial"));
}

} // namespace
