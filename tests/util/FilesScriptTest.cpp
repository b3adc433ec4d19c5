// The file and archive members as content calls them from Lua.
#include "core/GameMgr.h"
#include "support/CoreFixture.h"

#include <filesystem>

namespace lumbera::test {
namespace {

// The script host has to be running before a test calls Lua, so SetUp adds the component and steps
// the engine once.
class FilesScript : public CoreFixture {
protected:
    void SetUp() override {
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02); // starts the script host
    }
};

// One script does all the work and leaves its results in globals, which are checked afterwards.
// Its order matters: the file is read and hashed before it is deleted. The calls that must raise
// go through pcall, so the script carries on and keeps their messages.
TEST_F(FilesScript, FileAndArchiveMembersFromLua) {
    const std::string dir = data.Path().string();
    // Long brackets take the path literally, so a backslash in it is no escape.
    Lua("dir = [[" + dir + "]]" + R"(
        GameUtils.CreateDirectory(dir .. "/d/e")
        GameUtils.SaveFileText(dir .. "/d/e/t.txt", "鱼")
        text = GameUtils.LoadFileText(dir .. "/d/e/t.txt")
        exists = GameUtils.FileExists(dir .. "/d/e/t.txt")
        md5 = GameUtils.MD5file(dir .. "/d/e/t.txt")
        missing = GameUtils.LoadFileBytes(dir .. "/none")
        GameUtils.FileDelete(dir .. "/d/e/t.txt")
        gone = not GameUtils.FileExists(dir .. "/d/e/t.txt")
        GameUtils.DeleteDirectory(dir .. "/d")
        ok, md5err = pcall(GameUtils.MD5file, dir .. "/none")
        ok2, unzipErr = pcall(GameUtils.UnzipFileByBytes, "not a zip", dir .. "/u")
    )");
    EXPECT_EQ(Global("text"), "鱼");
    EXPECT_EQ(Global("exists"), "true");
    EXPECT_EQ(Global("md5"), "0857fa4e346f38ac6636279bb64cf0d1");
    // A missing file reaches Lua as nil, not as an error.
    EXPECT_EQ(Global("missing"), std::nullopt);
    EXPECT_EQ(Global("gone"), "true");
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "d"));
    // Should no message have been stored, value_or gives an empty string and the search simply
    // fails.
    EXPECT_NE(Global("md5err").value_or("").find("md5file() fail, error:"), std::string::npos);
    EXPECT_NE(Global("unzipErr").value_or("").find("Cannot unpack archive"), std::string::npos);
}

} // namespace
} // namespace lumbera::test
