/*
 * Feeds broken bundle files to the reader and checks how far the damage spreads. One table holds
 * files that must not open, one holds readable archives with a bad asset, and one holds archives
 * where bytes of a single entry were changed. Index and Zip build the archives, and Damaged
 * overwrites header or data bytes in a finished one. A case expects null and exactly one log line,
 * compared word for word.
 */
#include "engine/BundleFixture.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/template/ObjectTemplate.h"
#include "tools/ZipWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace lumbera;

namespace {

// `assets` is the inside of the JSON list: objects separated by commas, or nothing for a bundle
// without assets.
std::string Index(const std::string& assets) { return R"({"format": 1, "name": "bad", "assets": [)" + assets + "]}"; }

class BundleBadFileTest : public test::BundleFixture {
protected:
    std::string Zip(const std::map<std::string, std::string>& files) {
        ZipWriter zip;
        for (const auto& [name, bytes] : files) zip.Add(name, bytes);
        std::string error;
        auto path = dir.Path() / "bad";
        EXPECT_TRUE(zip.Write(path, error)) << error;
        return path.string();
    }

    // The archive of Zip(files) with bytes changed: at `at` bytes past the local header (local) or the central
    // record (central) of the file `name`, found as the first and the second place its name appears.
    std::string Damaged(const std::map<std::string, std::string>& files, const std::string& name, bool central,
                        size_t at, const std::string& bytes) {
        std::string archive = ReadBytes(Zip(files));
        // The first match must be the local header and the second the directory record, so the
        // name must not appear as plain bytes in the entry data between them. The index in
        // DamagedEntriesFailAlone does mention 'Note.txt', but the map sorts 'Note.txt' ahead of
        // 'bundle.json', so the first match is still the header.
        size_t local = archive.find(name);
        // The name follows 46 fixed bytes in a central record and 30 in a local header; stepping
        // back by that much gives the start of the record, from which `at` counts.
        size_t place = central ? archive.find(name, local + 1) - 46 : local - 30;
        EXPECT_LT(place + at + bytes.size(), archive.size());
        // As many bytes go out as come in, so the archive keeps its length and the offsets stored
        // in it still hold.
        archive.replace(place + at, bytes.size(), bytes);
        return dir.Write("bad", archive).string();
    }
};

// Files that must not open at all: null, one error line naming the bundle, its file and why.
struct OpenCase {
    const char* label;
    // A function, so that the loop writes the file just before opening it: the cases that write
    // one all use the path 'bad' and would overwrite each other.
    std::function<std::string()> make; // writes the file, returns its path
    const char* why;
};

TEST_F(BundleBadFileTest, BadFilesDoNotOpen) {
    const std::string window = R"({"name": "W"})";
    const OpenCase cases[] = {
        {"missing file", [&] { return (dir.Path() / "absent").string(); }, "file not found"},
        {"folder", [&] { return dir.Path().string(); }, "not a file"},
        {"not a zip", [&] { return dir.Write("bad", "just some text, long enough to look like a file").string(); },
         "not a zip archive"},
        {"empty file", [&] { return dir.Write("bad", "").string(); }, "empty file"},
        {"truncated zip",
         [&] {
             // The first half still starts with a local header but has lost the end record, which
             // sits in the last bytes. That sets this case apart from 'not a zip'.
             std::string path = Zip({{"bundle.json", Index("")}, {"Big.txt", std::string(4000, 'x')}});
             std::string bytes = ReadBytes(path);
             return dir.Write("bad", bytes.substr(0, bytes.size() / 2)).string();
         },
         "truncated or damaged zip archive"},
        {"no index",
         [&] {
             return Zip({{"W.template.json", window}});
         },
         "no bundle.json in the archive"},
        {"index not JSON",
         [&] {
             // The two spaces before oops on the third line put the error at column 3, with lines
             // and columns counted from 1.
             return Zip({{"bundle.json", "{\n  \"format\": 1,\n  oops"}});
         },
         "bundle.json: invalid JSON at line 3, column 3"},
        {"other format",
         [&] {
             return Zip({{"bundle.json", R"({"format": 2, "name": "bad", "assets": []})"}});
         },
         "bundle.json: /format: unsupported bundle format 2"},
        {"unknown asset type",
         [&] {
             return Zip({{"bundle.json", Index(R"({"name": "M", "type": "shader", "file": "M.bin"})")}});
         },
         "bundle.json: /assets/0/type: unknown asset type 'shader'"},
        {"sprite of a missing texture",
         [&] {
             return Zip(
                 {{"bundle.json", Index(R"({"name": "S", "type": "sprite", "texture": "T", "rect": [0, 0, 1, 1]})")}});
         },
         "bundle.json: /assets/0/texture: no texture 'T' in the bundle"},
        {"asset without a file",
         [&] {
             return Zip({{"bundle.json", Index(R"({"name": "T", "type": "text"})")}});
         },
         "bundle.json: /assets/0/file: expected a string"},
        {"damaged directory record",
         [&] {
             // Byte 2 lies in the record's four-byte signature, so the reader finds no directory
             // record where one is due.
             return Damaged({{"bundle.json", Index("")}}, "bundle.json", true, 2, "\x07");
         },
         "truncated or damaged zip archive"},
        {"directory record pointing past the directory",
         [&] {
             // Byte 42 starts the offset of the local header, stored low byte first: the new value
             // is 0x7FFFFFF0, far past the end of this small archive.
             return Damaged({{"bundle.json", Index("")}}, "bundle.json", true, 42, "\xF0\xFF\xFF\x7F");
         },
         "truncated or damaged zip archive"},
        {"two files of one name",
         [&] {
             // 46 skips to the name in the central record and 10 to its last letter, which turns
             // 'bundle.jsoo' into a second 'bundle.json'.
             return Damaged({{"bundle.json", Index("")}, {"bundle.jsoo", "x"}}, "bundle.jsoo", true, 46 + 10, "n");
         },
         "truncated or damaged zip archive"},
        {"damaged index entry",
         [&] {
             // Bytes 16 to 19 hold the entry's checksum. The index is read while opening, so
             // damage to it stops the whole bundle, unlike the damaged assets further down.
             return Damaged({{"bundle.json", Index("")}}, "bundle.json", true, 16, "\xFF\xFF");
         },
         "damaged entry 'bundle.json': checksum mismatch"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.label);
        log.Clear();
        std::string path = c.make();
        size_t assets = engine.AssetCount();
        EXPECT_EQ(ResourceBundle::Open(engine, path, "bad"), nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].text, "Failed to open bundle 'bad' (" + path + "): " + c.why);
        EXPECT_EQ(engine.AssetCount(), assets);
    }
}

// Bundles that open but hold a bad asset: the load gives null, one error line names the asset and why, and
// nothing is left behind (no asset, no scene object).
struct LoadCase {
    const char* label;
    std::map<std::string, std::string> files;
    const char* asset;
    const TypeInfo& type;
    // The whole line, since templates report in a different form from textures and manifests.
    const char* line;
};

TEST_F(BundleBadFileTest, BadAssetsFailAlone) {
    auto tmpl = [](const char* name, const char* file) {
        return std::string(R"({"name": ")") + name + R"(", "type": "template", "file": ")" + file + "\"}";
    };
    // The wrong value is the second element of a list inside a child, so the reported path has to
    // carry all the way down: /children/0/components/0/fields/sizeDelta/1.
    const std::string sized = R"({"name": "W", "children": [{"name": "C", "components": [{"type": "RectTransform",
        "fields": {"sizeDelta": [1, "wide"]}}]}]})";
    const LoadCase cases[] = {
        {"index names a missing file",
         {{"bundle.json", Index(R"({"name": "Icon", "type": "texture", "file": "Icon.png"})")}},
         "Icon",
         Texture::StaticType(),
         "Failed to load texture 'Icon' from bundle 'bad' (Icon.png): no file 'Icon.png' in the archive"},
        {"image that is no image",
         {{"bundle.json", Index(R"({"name": "Icon", "type": "texture", "file": "Icon.png"})")}, {"Icon.png", "GIF89a"}},
         "Icon",
         Texture::StaticType(),
         "Failed to load texture 'Icon' from bundle 'bad' (Icon.png): not a PNG or JPEG file"},
        {"unknown component type",
         {{"bundle.json", Index(tmpl("Window", "W.template.json"))},
          {"W.template.json", R"({"name": "W", "components": [{"type": "NoSuchThing"}]})"}},
         "Window",
         ObjectTemplate::StaticType(),
         "Template 'Window' in bundle 'bad': /components/0/type: unknown component type 'NoSuchThing'"},
        {"wrong field type",
         {{"bundle.json", Index(tmpl("Window", "W.template.json"))}, {"W.template.json", sized}},
         "Window",
         ObjectTemplate::StaticType(),
         "Template 'Window' in bundle 'bad': /children/0/components/0/fields/sizeDelta/1: expected a number"},
        {"template not JSON",
         {{"bundle.json", Index(tmpl("Window", "W.template.json"))}, {"W.template.json", "{\"name\": "}},
         "Window",
         ObjectTemplate::StaticType(),
         "Template 'Window' in bundle 'bad': invalid JSON at line 1, column 10"},
        {"bad manifest",
         {{"bundle.json", Index(R"({"name": "AssetBundleManifest", "type": "manifest", "file": "manifest.json"})")},
          {"manifest.json", R"({"bundles": [{"name": 7}]})"}},
         "AssetBundleManifest",
         Asset::StaticType(),
         "Failed to load manifest 'AssetBundleManifest' from bundle 'bad' (manifest.json): /bundles/0/name: expected a "
         "string"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        ResourceBundle* bundle = ResourceBundle::Open(engine, Zip(c.files), "bad");
        ASSERT_NE(bundle, nullptr);
        log.Clear();
        // Counted after Open, so that the bundle object is not mistaken for something the failed
        // load left behind.
        size_t assets = engine.AssetCount();
        size_t roots = engine.Roots().size();
        EXPECT_EQ(bundle->LoadAsset(c.asset, c.type), nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].text, c.line);
        EXPECT_EQ(engine.AssetCount(), assets);
        EXPECT_EQ(engine.Roots().size(), roots);
        // The next case writes the same path and opens the same name, so this bundle is let go
        // first.
        bundle->Close(true);
    }
}

// Archives whose directory is sound but one entry is damaged: that asset fails alone with one line saying what
// is wrong with the entry.
struct EntryCase {
    const char* label;
    bool central; // the change is in the central record (else in the local header)
    size_t at;
    std::string bytes;
    const char* why;
};

TEST_F(BundleBadFileTest, DamagedEntriesFailAlone) {
    const std::map<std::string, std::string> files = {
        {"bundle.json", Index(R"({"name": "Note", "type": "text", "file": "Note.txt"},
                                 {"name": "Other", "type": "text", "file": "Other.txt"})")},
        {"Note.txt", std::string(300, 'n')},
        {"Other.txt", "fine"}};
    // In the central record 8 is the flags, 10 the method, 16 the checksum and 24 the unpacked
    // size. In the local header 30 is the name and 30 + 8 the first data byte, where 0xFF names a
    // block type deflate does not have. The true size, 300, is stored as 2C 01 00 00, so writing 5
    // takes all four bytes and a string with an explicit length. The literal for the large size
    // ends at its NUL and gives three bytes; the fourth is zero already, which makes 16,777,215.
    const EntryCase cases[] = {
        {"checksum", true, 16, "\x01\x02", "checksum mismatch"},
        {"local name", false, 30, "M", "its local header does not match the directory"},
        {"local signature", false, 0, "XX", "no local header"},
        {"compressed data", false, 30 + 8, "\xFF", "invalid compressed data"},
        {"size too small", true, 24, std::string("\x05\0\0\0", 4), "more data than its size"},
        {"size beyond any compression", true, 24, "\xFF\xFF\xFF\x00", "its sizes are not plausible"},
        {"encrypted", true, 8, "\x01", "it is encrypted"},
        {"other compression", true, 10, "\x0C", "compression method 12 is not supported"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.label);
        ResourceBundle* bundle =
            ResourceBundle::Open(engine, Damaged(files, "Note.txt", c.central, c.at, c.bytes), "bad");
        ASSERT_NE(bundle, nullptr);
        log.Clear();
        EXPECT_EQ(bundle->LoadAsset<TextAsset>("Note"), nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].text,
                  std::string("Failed to load text 'Note' from bundle 'bad' (Note.txt): damaged entry 'Note.txt': ") +
                      c.why);
        // The neighbour still loads from the same open archive after the failure.
        ASSERT_NE(bundle->LoadAsset<TextAsset>("Other"), nullptr);
        EXPECT_EQ(bundle->LoadAsset<TextAsset>("Other")->Text(), "fine");
        bundle->Close(true);
    }
}

} // namespace
