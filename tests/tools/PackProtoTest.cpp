// Schemas packed by the real pack command, read back as a script reads them: ResourceMgr, real Lua, `pb`.
#include "app/ShellComponents.h"
#include "backends/PngJpegImageCodec.h"
#include "backends/SdlTtfFontEngine.h"
#include "base/FileRead.h"
#include "content/ResourceMgr.h"
#include "script/state/ScriptHost.h"
#include "support/CoreFixture.h"
#include "support/RunProcess.h"
#include "tools/PackCommand.h"
#include "tools/PackOutput.h"

#include <gmock/gmock.h>

#include <sstream>

using namespace lumbera;
using lumbera::test::TempDir;

namespace {

constexpr const char* kCommonProto = R"(syntax = "proto3";
package shared;
message Money { int64 coins = 1; }
enum Kind { KIND_NONE = 0; KIND_EEL = 3; }
)";

// Imports a schema of another bundle folder, by its path below the content folder.
constexpr const char* kGameProto = R"(syntax = "proto3";
package game;
import "Shared/Common.proto";
message Catch { int32 id = 7; shared.Money money = 2; repeated string tags = 3; shared.Kind kind = 4; }
)";

// Keeps two folders apart: schemas are written to `content`, and the packed bundles go below
// `package`. A test that needs scripts writes its schemas, calls Pack, then StartScripts, then
// runs Lua and reads the globals it left.
class PackProto : public lumbera::test::CoreFixture {
protected:
    // Packs `content` with the real pack command; the status, with its diagnostics in err.
    int Pack(const std::filesystem::path& outDir) {
        PngJpegImageCodec codec;
        // No default font files are given, as these tests put nothing but schemas in the content
        // folder.
        SdlTtfFontEngine fonts(std::vector<DefaultFontFiles>{});
        const PackServices services{codec, fonts, RegisterShellComponents};
        std::ostringstream out;
        // Drops the text of an earlier run, so that ErrorLines counts the errors of the latest
        // Pack alone; some tests pack several times.
        err.str("");
        return RunPack({content.Path().string(), outDir.string()}, services, out, err, ProgressBar::Style::Lines);
    }
    std::vector<std::string> ErrorLines() const { return test::PackErrorLines(err.str()); }
    // Comes after Pack has written StreamingAssets, because the manifest is loaded here, before
    // the script host starts.
    void StartScripts() {
        ResourceMgr::Instance(engine).LoadABManifest();
        auto* host = engine.CreateObject("ScriptHost")->AddComponent<script::ScriptHost>();
        engine.ComponentSingletonSlot<script::ScriptHost>() = Ref<script::ScriptHost>(host);
        Frame();
    }

    // protoc, the reference, run on the content folder's schemas with these arguments.
    lumbera::test::ProcessResult Protoc(const std::string& args) {
        // The -I option makes the content folder the root for imports, so "Shared/Common.proto"
        // means the same to protoc as to the packer. The arguments reach the shell as written,
        // which lets a caller redirect input with "<" but leaves the quoting of paths to the
        // caller.
        return lumbera::test::RunProcess("/bin/sh",
                                         {"-c", "/usr/bin/protoc -I '" + content.Path().string() + "' " + args});
    }
    // The Lua string in global `name`.
    std::string LuaBytes(const char* name) {
        lua_State* L = State()->L();
        lua_getglobal(L, name);
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        // The explicit length keeps zero bytes, which wire data may contain. The copy is made
        // before the pop, since Lua only keeps the pointer valid while the value is on the stack.
        std::string bytes = s ? std::string(s, n) : std::string("<not a string>");
        lua_pop(L, 1);
        return bytes;
    }

    TempDir content;
    std::ostringstream err;
};

// Packs two schemas in two folders, then compares the result with protoc in both directions: the
// bytes encoded in Lua are decoded by protoc, and the packed set is matched with protoc's own.
TEST_F(PackProto, SchemaWithAnImportOfAnotherFolderLoadsInLuaAndRoundTrips) {
    content.Write("Shared/Common.proto", kCommonProto);
    content.Write("Proto/Game.proto", kGameProto);
    ASSERT_EQ(Pack(package.Path() / "StreamingAssets"), 0) << err.str();
    StartScripts();

    // A folder becomes a bundle with its name in lower case, and a schema is an asset named after
    // its file without the extension: Proto/Game.proto is "Game" in "proto". The results are left
    // as globals because C++ reads them afterwards. The coins value does not fit in 32 bits, so a
    // field narrowed to int32 would show in `got`.
    Lua(R"(
        local pb = require "pb"
        local asset = ResourceMgr.Instance:LoadUObject("proto", "Game")
        loaded = pb.load(asset.bytes)
        wire = pb.encode("game.Catch", {id = 5, money = {coins = 123456789012}, tags = {"gold", "fast"}, kind = "KIND_EEL"})
        local back = pb.decode("game.Catch", wire)
        got = back.id .. "," .. back.money.coins .. "," .. table.concat(back.tags, "/") .. "," .. back.kind
        -- The imported schema's own bundle carries it alone, loadable by itself.
        sharedAlone = pb.load(ResourceMgr.Instance:LoadUObject("shared", "Common").bytes)
    )");
    EXPECT_EQ(Global("loaded"), "true");
    EXPECT_EQ(Global("got"), "5,123456789012,gold/fast,KIND_EEL");
    EXPECT_EQ(Global("sharedAlone"), "true");

    // The field numbers and types came through: protoc reads the same wire bytes from the schema's text.
    const auto wireFile = package.Write("wire.bin", LuaBytes("wire"));
    const auto decoded = Protoc("--decode=game.Catch Proto/Game.proto < '" + wireFile.string() + "'");
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    // protoc prints fields by number, not in the order they are declared: money is 2, tags 3, kind
    // 4 and id 7, so id comes last.
    EXPECT_EQ(decoded.out,
              "money {\n  coins: 123456789012\n}\ntags: \"gold\"\ntags: \"fast\"\nkind: KIND_EEL\nid: 5\n");

    // The whole set, imports first, is what protoc writes for the same schema.
    Lua(R"(set = ResourceMgr.Instance:LoadUObject("proto", "Game").bytes)");
    const auto reference = package.Path() / "reference.pb";
    // Without --include_imports protoc would write Game.proto's descriptor alone, which could not
    // equal a set that also holds Common.proto.
    ASSERT_EQ(Protoc("--include_imports --descriptor_set_out='" + reference.string() + "' Proto/Game.proto").status, 0);
    // The two fallback texts differ, so a global that is not a string and a file that cannot be
    // read do not compare equal.
    EXPECT_EQ(LuaBytes("set"), ReadWholeFile(reference).value_or("<unread>"));
}

// Each case is a small content folder with one fault. The pack must return 1 and give a single
// error line with the schema's path, the line and column, and the reason.
TEST_F(PackProto, FaultySchemasAreRefusedInOneLine) {
    TempDir outside;
    const auto outsideFile = outside.Write("Outside.proto", "syntax = \"proto3\";\nmessage Out {}\n");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string wantFileAndPlace; // appended to the content folder's path
        std::string wantMessage;
    };
    const std::vector<Case> cases = {
        {"syntax error",
         {{"Proto/Bad.proto", "syntax = \"proto3\";\nmessage A {\n  int32 x = 1\n}\n"}},
         "/Proto/Bad.proto':4:1: ",
         "Expected \";\"."},
        {"syntax error in an imported schema names that schema",
         {{"Proto/Game.proto", "syntax = \"proto3\";\nimport \"Shared/Common.proto\";\n"},
          {"Shared/Common.proto", "syntax = \"proto3\";\nmesage X {}\n"}},
         "/Shared/Common.proto':2:1: ",
         "Expected top-level statement"},
        {"import leaving the folder",
         {{"Proto/Game.proto",
           "syntax = \"proto3\";\nimport \"../../" + outside.Path().filename().string() + "/Outside.proto\";\n"}},
         "/Proto/Game.proto':2:1: ",
         "leaves the content folder"},
        {"import of an absolute path",
         {{"Proto/Game.proto", "syntax = \"proto3\";\nimport \"" + outsideFile.string() + "\";\n"}},
         "/Proto/Game.proto':2:1: ",
         "leaves the content folder"},
        {"import of a missing schema",
         {{"Proto/Game.proto", "syntax = \"proto3\";\n\nimport \"Proto/Nope.proto\";\n"}},
         "/Proto/Game.proto':3:1: ",
         "Import \"Proto/Nope.proto\" was not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A faulty schema left from the previous case would add its own error to this one.
        std::filesystem::remove_all(content.Path());
        for (const auto& [path, text] : c.files) content.Write(path, text);
        EXPECT_EQ(Pack(package.Path() / "out"), 1);
        const auto lines = ErrorLines();
        // Stops the test here if there is no line, as lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << err.str();
        EXPECT_THAT(lines[0],
                    ::testing::HasSubstr("lumbera pack: Proto '" + content.Path().string() + c.wantFileAndPlace));
        EXPECT_THAT(lines[0], ::testing::HasSubstr(c.wantMessage));
    }
}

// The import path looks harmless as text, with no ".." and no leading slash, so the refusal has to
// come from where the link leads.
TEST_F(PackProto, LinkOutOfTheFolderIsNotFollowed) {
    TempDir outside;
    const auto secret = outside.Write("Secret.proto", "syntax = \"proto3\";\nmessage Secret {}\n");
    content.Write("Proto/Game.proto", "syntax = \"proto3\";\nimport \"Proto/Linked.proto\";\n");
    // The link's folder exists by now because the write above created it. The target is a valid
    // schema, so its location is the one thing to object to.
    std::filesystem::create_symlink(secret, content.Path() / "Proto/Linked.proto");
    EXPECT_EQ(Pack(package.Path() / "out"), 1);
    const auto lines = ErrorLines();
    ASSERT_EQ(lines.size(), 1u) << err.str();
    EXPECT_THAT(lines[0], ::testing::HasSubstr("leaves the content folder"));
}

TEST_F(PackProto, DemoSchemaPacksToTheSameBytesTwice) {
    const auto schema = ReadWholeFile(lumbera::test::SourceDir() / "examples/fishing/content/Proto/Fishing.proto");
    ASSERT_TRUE(schema);
    content.Write("Proto/Fishing.proto", *schema);
    ASSERT_EQ(Pack(package.Path() / "first"), 0) << err.str();
    ASSERT_EQ(Pack(package.Path() / "second"), 0) << err.str();
    const auto first = ReadWholeFile(package.Path() / "first/proto");
    // Without this check two packs that both wrote no bundle would compare equal, as two empty
    // optionals do.
    ASSERT_TRUE(first);
    EXPECT_EQ(first, ReadWholeFile(package.Path() / "second/proto"));
}

} // namespace
