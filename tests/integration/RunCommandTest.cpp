#include "support/FontFiles.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>

using namespace lumbera::test;

namespace {

// Runs `lumbera run` on a package folder made by the test, on the manual clock.
class RunCommand : public ::testing::Test {
protected:
    ProcessResult Run(std::vector<std::string> extra) {
        std::vector<std::string> args{"run", package.Path().string(), "--data-dir", data.Path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProcess(LumberaExe().string(), args);
    }
    void Main(const std::string& text) { package.Write("Resources/Lua/Main.lua", text); }

    TempDir package;
    TempDir data;
};

size_t Lines(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }

TEST_F(RunCommand, MissingPackageDirectoryIsOneLineAndStatus2) {
    auto r = RunProcess(LumberaExe().string(), {"run", (package.Path() / "nope").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("nope"), std::string::npos);
}

TEST_F(RunCommand, PackageThatIsAFileIsRefused) {
    auto file = package.Write("file.txt", "x");
    auto r = RunProcess(LumberaExe().string(), {"run", file.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
}

TEST_F(RunCommand, BadConfigIsOneLineAndStatus2) {
    package.Write("config.json", "{ not json");
    auto r = Run({"--frames", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("config.json"), std::string::npos);
}

TEST_F(RunCommand, MissingMainLogsAndFramesGoOnUntilBudget) {
    auto r = Run({"--frames", "5", "--fixed-dt", "0.02"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Main.lua"), std::string::npos);
}

TEST_F(RunCommand, FramesBudgetEndsThroughQuitAndPrintGoesToStdout) {
    Main(R"(
        function Main() print("main", 1, true) end
        local n = 0
        function Update() n = n + 1; print("frame " .. n) end
    )");
    auto r = Run({"--frames", "4", "--fixed-dt", "0.01"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("main\t1\ttrue\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frame 4\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("frame 5"), std::string::npos) << r.out;
}

TEST_F(RunCommand, OsExitEndsWithItsStatus) {
    struct Case {
        const char* call;
        int status;
    };
    for (const Case& c : {Case{"os.exit(3)", 3}, Case{"os.exit(true)", 0}, Case{"os.exit(false)", 1}}) {
        SCOPED_TRACE(c.call);
        Main(std::string("function Main() ") + c.call + " print('not reached') end");
        auto r = Run({"--frames", "100", "--fixed-dt", "0.01"});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.find("not reached"), std::string::npos);
    }
}

// The exit holds even when the script catches the error it unwinds with: nothing after it runs, not even the
// frame functions, and the client ends through the quit sequence with the exit's status.
TEST_F(RunCommand, CaughtOsExitStillEndsWithItsStatus) {
    for (const char* call : {"pcall(os.exit, 3)", "xpcall(os.exit, print, 3)",
                             "coroutine.wrap(function() pcall(os.exit, 3) print('after') end)()",
                             "coroutine.resume(coroutine.create(function() os.exit(3) end))"}) {
        SCOPED_TRACE(call);
        Main(std::string("function Update() print('frame') end\nfunction Main() ") + call + " print('after') end");
        auto r = Run({"--frames", "100", "--fixed-dt", "0.01"});
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.find("rror"), std::string::npos) << r.err;
    }
}

TEST_F(RunCommand, RealClockPacesFramesAndQuits) {
    // Each frame prints its count, the engine's frame count, its unscaled delta and the real time; the
    // finaliser of a proxy shows that the quit sequence closed the script state while the scene still stood.
    Main(R"(
        local n = 0
        local closed = newproxy(true)
        getmetatable(closed).__gc = function() print("state closed", SceneObject.Find("GameMgr") ~= nil) end
        function Main() keep = closed end
        function Update(dt, unscaledDt)
            n = n + 1
            print(string.format("frame %d %d %.9f %.9f %d", n, Time.frameCount, unscaledDt,
                                Time.realtimeSinceStartup, AppConst.GameFrameRate))
            if n == 3 then os.exit(7) end
        end
    )");
    auto r = Run({});
    EXPECT_EQ(r.status, 7) << r.err;
    std::istringstream lines(r.out);
    std::string word;
    double sum = 0;
    for (int n = 1; n <= 3; ++n) {
        int count = 0;
        int frameCount = 0;
        int fps = 0;
        double delta = 0;
        double realTime = 0;
        ASSERT_TRUE(lines >> word >> count >> frameCount >> delta >> realTime >> fps) << r.out;
        EXPECT_EQ(word, "frame");
        EXPECT_EQ(count, n);
        EXPECT_EQ(frameCount, n);
        sum += delta;
        EXPECT_NEAR(realTime, sum, 1e-6);
        // Frame n starts no earlier than n - 1 frame intervals after the loop began.
        if (n > 1) {
            EXPECT_GE(realTime, (n - 1) / double(fps) - 1e-6) << r.out;
        }
    }
    std::string rest((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, "\nstate closed\ttrue\n") << r.out;
}

TEST_F(RunCommand, SeedMakesScriptRandomNumbersRepeat) {
    Main("function Main() print('r', math.random(1, 1000000), math.random()) end");
    auto first = Run({"--frames", "1", "--fixed-dt", "0.01", "--seed", "42"});
    auto again = Run({"--frames", "1", "--fixed-dt", "0.01", "--seed", "42"});
    auto other = Run({"--frames", "1", "--fixed-dt", "0.01", "--seed", "43"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, again.out);
    EXPECT_NE(first.out, other.out);
}

TEST_F(RunCommand, HelpExplainsEveryFlag) {
    auto r = RunProcess(LumberaExe().string(), {"run", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* flag : {"--data-dir", "--frames", "--fixed-dt", "--seed", "--config", "--host-rules", "--font"})
        EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

// Text measures with the default font, which --font names; a file that is not there is one warning at start,
// and text then measures as zero size.
TEST_F(RunCommand, FontFlagNamesTheDefaultFont) {
    Main(R"(
        function Main()
            local label = SceneObject.New("Label"):AddComponent("Text")
            label.horizontalOverflow = 1
            label.text = "Hello"
            print("width " .. label.preferredWidth)
            os.exit(0)
        end
    )");
    const std::string missing = (package.Path() / "missing.ttf").string();
    auto r = Run({"--frames", "2", "--font", missing});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("width 0"), std::string::npos) << r.out;
    EXPECT_NE(
        r.err.find("No default font found at '" + missing + "'; text without a font of its own measures as zero size"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err; // and the crash reports being off

    r = Run({"--frames", "2", "--font", LatinFontFile().string(), "--font", DefaultFontFile().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("width 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("width "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("font"), std::string::npos) << r.err;
}

TEST_F(RunCommand, ExampleShowsTheBootContract) {
    // A copy of the example package, its content packed the way the run script does it.
    std::filesystem::copy(SourceDir() / "examples/hello", package.Path(), std::filesystem::copy_options::recursive);
    auto packed = RunProcess(LumberaExe().string(), {"pack", (package.Path() / "content").string(),
                                                     (package.Path() / "StreamingAssets").string()});
    ASSERT_EQ(packed.status, 0) << packed.err;
    auto r = Run({"--fixed-dt", "0.1", "--frames", "200"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line : {"hello: Main() called", "hello: game table Start", "hello: texture HelloIcon is 32 x 32",
                             "hello: async load gave ButtonUp", "hello: window UI/HelloWindow opened with GUID 1",
                             "hello: window 'HelloWindow' with 2 children on layer WindowUI",
                             "hello: window Start (GUID 1, path UI/HelloWindow)", "hello: clicked Button of window 1",
                             "hello: window UI/UIMessageBox opened with GUID 2", "hello: message box: sure",
                             "hello: window UI/UISimpleMsg opened with GUID 3", "hello: window UI/UISimpleMsg closes",
                             "hello: window OnDestroy", "hello: timer tick 4", "hello: done"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out << r.err;
}

} // namespace
