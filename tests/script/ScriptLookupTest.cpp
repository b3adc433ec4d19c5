/*
 * Checks how a script name is turned into a file, and that Lua's own loading functions follow the
 * same search. The first tests call FindScript directly with a set of folders; the later ones
 * start a state and go through require, dofile and loadfile. The download folder is searched
 * first, then the built-in one, then the search directories in order. Files often contain the name
 * of their place, so the bytes that come back tell which copy was chosen.
 */
#include "ScriptFixture.h"

#include "script/state/ScriptError.h"
#include "script/state/ScriptLookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace lumbera::script::test {
namespace {

class ScriptLookupTest : public ScriptFixture {
protected:
    // In search order: download folder, built-in folder, list of search directories.
    ScriptPaths Paths() const { return {Dir("res"), Dir("pkg"), {Dir("search")}}; }
    // Where each place keeps script file `file`.
    std::string InRes(const std::string& file) const { return "res/" + file; }
    // Paths() passes only "pkg"; the "Lua/" below it is added by the lookup.
    std::string InBuiltin(const std::string& file) const { return "pkg/Lua/" + file; }
    std::string InSearch(const std::string& file) const { return "search/" + file; }
};

TEST_F(ScriptLookupTest, EachPlaceWinsOverTheOnesAfterIt) {
    const std::string file = "Global/LGameMgr.lua";
    Write(InRes(file), "res");
    Write(InBuiltin(file), "builtin");
    Write(InSearch(file), "search");
    // Each round deletes the file just found, which uncovers the copy in the next place. After
    // three rounds none is left, so the final lookup has to fail with a reason.
    for (const char* expected : {"res", "builtin", "search"}) {
        SCOPED_TRACE(expected);
        auto found = FindScript(Paths(), "Global/LGameMgr");
        ASSERT_TRUE(found);
        EXPECT_EQ(found->bytes, expected);
        std::filesystem::remove(std::filesystem::path(found->path));
    }
    std::string whyNot;
    EXPECT_FALSE(FindScript(Paths(), "Global/LGameMgr", &whyNot));
    EXPECT_EQ(whyNot, "file not found");
}

TEST_F(ScriptLookupTest, SearchDirectoriesAreTriedInOrder) {
    Write("second/M.lua", "second");
    Write("third/M.lua", "third");
    // The first two folders are left empty to test the list alone. Nothing is written to "first",
    // so it is passed over, and "second" hides the copy in "third".
    ScriptPaths paths{"", "", {Dir("first"), Dir("second"), Dir("third")}};
    auto found = FindScript(paths, "M");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bytes, "second");
}

TEST_F(ScriptLookupTest, AppendsLuaOnlyWhenMissing) {
    struct Case {
        const char* name;
        const char* file; // the file that must be found
    };
    const Case cases[] = {
        {"Global/LGameMgr", "Global/LGameMgr.lua"},
        {"Global/LGameMgr.lua", "Global/LGameMgr.lua"},
        {"Main.lua", "Main.lua"},
        {"Net/HttpConfig.lua", "Net/HttpConfig.lua"},
    };
    Write(InBuiltin("Main.lua.lua"), "doubled"); // must never be looked at
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every file holds its own relative name, so comparing the bytes identifies the file that
        // was opened. The first two cases share one file, reached with and without the suffix.
        Write(InBuiltin(c.file), c.file);
        auto found = FindScript(Paths(), c.name);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->bytes, c.file);
        EXPECT_EQ(found->path, Dir("pkg") + "/Lua/" + c.file);
    }
    EXPECT_EQ(ScriptFileName("Global/LGameMgr"), "Global/LGameMgr.lua");
    EXPECT_EQ(ScriptFileName("Main.lua"), "Main.lua");
}

TEST_F(ScriptLookupTest, AbsoluteNamesSkipTheDownloadFolder) {
    // An absolute name is only taken relative to the built-in and search folders.
    const std::string absolute = Dir("res") + "/Abs.lua";
    Write("res/Abs.lua", "absolute file");
    // Dropping the leading slash makes the absolute path a relative one: if "res" is /tmp/t/res,
    // this writes search/tmp/t/res/Abs.lua, which is where the absolute name lands when appended
    // to the search folder.
    Write(InSearch(Dir("res").substr(1) + "/Abs.lua"), "under search");
    auto found = FindScript(Paths(), absolute);
    ASSERT_TRUE(found);
    // The file that really exists at the absolute path is not the one returned.
    EXPECT_EQ(found->bytes, "under search");
}

TEST_F(ScriptLookupTest, RefusesNamesThatLeaveTheScriptFolders) {
    // Lies beside "res", so "../secret" taken from there would reach an existing file. The refusal
    // therefore cannot be mistaken for a missing file.
    Write("secret.lua", "secret");
    // Creates the folder "res/x", without which "x/../../secret.lua" would not resolve on disk and
    // would fail for the wrong reason.
    Write("res/x/placeholder", "");
    for (const char* name : {"../secret", "x/../../secret.lua", "..", ""}) {
        SCOPED_TRACE(name);
        std::string whyNot;
        EXPECT_FALSE(FindScript(Paths(), name, &whyNot));
        // A reason is given for each refused name, the empty one included.
        EXPECT_FALSE(whyNot.empty());
    }
    // Dots inside names are fine.
    Write(InRes("a..b.lua"), "dots");
    EXPECT_TRUE(FindScript(Paths(), "a..b"));
}

TEST_F(ScriptLookupTest, ADirectoryIsNotAScript) {
    // The download folder comes first, but its entry of that name is a directory, so the search
    // goes on to the built-in file.
    std::filesystem::create_directories(Dir("res") + "/Dir.lua");
    Write(InBuiltin("Dir.lua"), "builtin");
    auto found = FindScript(Paths(), "Dir");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bytes, "builtin");
}

TEST_F(ScriptLookupTest, ModuleNamesUseDotsAsSeparators) {
    EXPECT_EQ(ModuleScriptName("Net.HttpConfig"), "Net/HttpConfig");
    EXPECT_EQ(ModuleScriptName("a.b.c"), "a/b/c");
    // The dot of a final ".lua" is part of the file name and is not turned into a slash.
    EXPECT_EQ(ModuleScriptName("Main.lua"), "Main.lua");
    EXPECT_EQ(ModuleScriptName("Plain"), "Plain");
}

TEST_F(ScriptLookupTest, RequireFindsModulesThroughTheLookup) {
    // `...` in a module chunk holds the name given to require, so `name` shows that the module
    // sees the dotted form and not the file path. `loads` counts how often the chunk ran.
    Write(InRes("Net/HttpConfig.lua"), "loads = (loads or 0) + 1; return { from = 'res', name = ... }");
    Write(InBuiltin("Util/Text.lua"), "return { from = 'builtin' }");
    Write(InSearch("Deep/A/B.lua"), "return { from = 'search' }");
    Write(InSearch("Plain.lua"), "return 'plain file'");
    NewState();
    EXPECT_EQ(Eval("local m = require 'Net.HttpConfig'; require 'Net.HttpConfig'; result = m.from .. ':' .. m.name"),
              ScriptValue(std::string("res:Net.HttpConfig")));
    EXPECT_EQ(Global(*state, "loads"), ScriptValue(1.0)); // required twice, run once
    EXPECT_EQ(Eval("result = require('Util.Text').from"), ScriptValue(std::string("builtin")));
    EXPECT_EQ(Eval("result = require('Deep.A.B').from"), ScriptValue(std::string("search")));
    EXPECT_EQ(Eval("result = require('Plain.lua')"), ScriptValue(std::string("plain file")));
}

TEST_F(ScriptLookupTest, RequireOfAMissingModuleSaysWhatWasTried) {
    NewState();
    try {
        state->RunString("require 'No.Such'", "=test");
        FAIL() << "require of a missing module succeeded";
    } catch (const ScriptError& e) {
        // The first text comes with a failed require; the second names the file that the lookup
        // wanted, with dots turned into slashes and the suffix added.
        EXPECT_NE(std::string(e.what()).find("module 'No.Such' not found"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("no script 'No/Such.lua'"), std::string::npos) << e.what();
    }
}

TEST_F(ScriptLookupTest, RequireDoesNotReadTheWorkingDirectory) {
    Write("cwd/CwdProbe.lua", "return 'from the working directory'");
    NewState();
    // Lua's stock package.path contains "./?.lua", which would find this probe once the working
    // directory is changed.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(Dir("cwd"));
    // The outcome is only noted inside the try block. The working directory belongs to the whole
    // process, so it is restored before the expectation is checked.
    bool loaded = true;
    try {
        state->RunString("require 'CwdProbe'", "=test");
    } catch (const ScriptError&) {
        loaded = false;
    }
    std::filesystem::current_path(previous);
    EXPECT_FALSE(loaded);
}

TEST_F(ScriptLookupTest, ErrorsInARequiredModuleNameItsFileAndLine) {
    Write(InRes("Bad/Runtime.lua"), "local x = 1\nerror('broken module')\n");
    Write(InRes("Bad/Syntax.lua"), "local x = = 1\n");
    NewState();
    struct Case {
        const char* code;
        std::string expected;
    };
    // Only the end of the path and the line are compared, since the front depends on the temp
    // directory. The first module fails while running, the second while being compiled.
    const Case cases[] = {
        {"require 'Bad.Runtime'", "Bad/Runtime.lua:2: broken module"},
        {"require 'Bad.Syntax'", "Bad/Syntax.lua:1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            state->RunString(c.code, "=test");
            FAIL() << "no error";
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST_F(ScriptLookupTest, DofileAndLoadfileUseTheLookup) {
    Write(InBuiltin("Conf/Values.lua"), "return 7, 8");
    NewState();
    // Both results of the chunk pass through dofile: 7 + 8 = 15.
    EXPECT_EQ(Eval("local a, b = dofile('Conf/Values'); result = a + b"), ScriptValue(15.0));
    // loadfile only compiles, hence the extra call; `result` takes the first value, 7.
    EXPECT_EQ(Eval("result = loadfile('Conf/Values.lua')()"), ScriptValue(7.0));
    // A missing file gives nil and a message here instead of raising an error.
    EXPECT_EQ(Eval("local f, err = loadfile('Missing'); result = err"),
              ScriptValue(std::string("cannot open script 'Missing': file not found")));
}

} // namespace
} // namespace lumbera::script::test
