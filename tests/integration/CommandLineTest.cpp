/*
 * Starts the built program as a child process with different arguments and judges it from outside,
 * by its exit status and its two output streams. Each test first writes a small package whose Lua
 * script prints what the program passed on to it, so a flag is followed from the command line to
 * the script. Bad arguments must stop the program before that script prints anything. The tests
 * share no state, and those that run a package to its end give it a temporary data folder.
 */
#include "integration/RunOutput.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

using namespace lumbera::test;

namespace {

// Usage errors name what was wrong and end with status 2 before anything runs.
TEST(CommandLine, UsageErrorsNameTheFlagOrCommandAndTheText) {
    // The script prints as soon as Main runs, so the empty output checked below shows that no case
    // got that far.
    TempDir package;
    package.Write("Resources/Lua/Main.lua", "function Main() print('ran') end");
    const std::string dir = package.Path().string();
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    // Each text is the whole first line of the error output, so changing a message means changing
    // it here. The values sit at the edges of what a flag takes: 0 where 1 is the least, a side of
    // 99999 where 16384 is the most, a trailing comma after four good numbers. The window case has
    // no --screen, so the default 720x1280 times 40 gives the 28800x51200 in its message.
    const Case cases[] = {
        {{"run", dir, "--frames", "abc"}, "--frames: 'abc' is not a whole number"},
        {{"run", dir, "--frames", "1.5"}, "--frames: '1.5' is not a whole number"},
        {{"run", dir, "--frames", "0x10"}, "--frames: '0x10' is not a whole number"},
        {{"run", dir, "--frames", "0"}, "--frames: '0' must be at least 1"},
        {{"run", dir, "--frames", "99999999999999999999"},
         "--frames: '99999999999999999999' is too large (at most 9223372036854775807)"},
        {{"run", dir, "--fixed-dt", "x"}, "--fixed-dt: 'x' is not a number"},
        {{"run", dir, "--fixed-dt", "-0.5"}, "--fixed-dt: '-0.5' must be a finite number above 0"},
        {{"run", dir, "--fixed-dt", "inf"}, "--fixed-dt: 'inf' must be a finite number above 0"},
        {{"run", dir, "--paced"}, "--paced requires --fixed-dt"},
        {{"run", dir, "--seed", "-1"}, "--seed: '-1' must be at least 0"},
        {{"run", dir, "--safe-area", "0,0,10"}, "--safe-area: '0,0,10' is not four numbers X,Y,W,H"},
        {{"run", dir, "--safe-area", "0,0,10,10,"}, "--safe-area: '0,0,10,10,' is not four numbers X,Y,W,H"},
        {{"run", dir, "--safe-area", "-1,0,10,10"}, "--safe-area: '-1,0,10,10': X and Y must be 0 or more"},
        {{"run", dir, "--safe-area", "0,0,0,10"}, "--safe-area: '0,0,0,10': W and H must be above 0"},
        {{"run", dir, "--safe-area", "0,0,nan,10"}, "--safe-area: '0,0,nan,10' has a number out of range"},
        {{"run", dir, "--screen", "7x"}, "--screen: '7x' is not WxH"},
        {{"run", dir, "--screen", "720"}, "--screen: '720' is not WxH"},
        {{"run", dir, "--screen", "720x1280x2"}, "--screen: '720x1280x2' is not WxH"},
        {{"run", dir, "--screen", "-720x1280"}, "--screen: '-720x1280' is not WxH"},
        {{"run", dir, "--screen", "0x1280"}, "--screen: '0x1280' must have sides from 1 to 16384"},
        {{"run", dir, "--screen", "720x99999"}, "--screen: '720x99999' must have sides from 1 to 16384"},
        {{"run", dir, "--window-scale", "0"}, "--window-scale: '0' must be a finite number above 0"},
        {{"run", dir, "--window-scale", "big"}, "--window-scale: 'big' is not a number"},
        {{"run", dir, "--window", "--window-scale", "40"},
         "lumbera: --window-scale: 40 makes a 28800x51200 window; each side is at most 16384"},
        {{"foo"}, "lumbera: unknown command 'foo'; commands: run, pack, publish, keygen, serve"},
        {{}, "lumbera: no command given; commands: run, pack, publish, keygen, serve"},
    };
    // The checks are EXPECTs, so one wrong message doesn't hide the cases after it, and the trace
    // names the case by its expected line.
    for (const Case& c : cases) {
        auto r = RunProcess(LumberaExe().string(), c.args);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(FirstLine(r.err), c.line) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A leading zero doesn't mean octal: 010 must give 10 frames, not 8. The step 25e-3 reaches the
// script as 0.025, and the seed is the largest unsigned 64-bit value, 2^64 - 1, which must be
// accepted.
TEST(CommandLine, NumbersAreReadInDecimal) {
    TempDir package, data;
    package.Write("Resources/Lua/Main.lua",
                  "function Main() end\nfunction LateUpdate() print(Time.frameCount, Time.deltaTime) end\n");
    auto r =
        RunProcess(LumberaExe().string(), {"run", package.Path().string(), "--data-dir", data.Path().string(),
                                           "--frames", "010", "--fixed-dt", "25e-3", "--seed", "18446744073709551615"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("10\t0.025\n"), std::string::npos) << r.out;
    // A line for frame 11 would mean that the run went on past its limit.
    EXPECT_EQ(r.out.find("11\t"), std::string::npos) << r.out;
}

// The flag's safe area reaches the screen, where a safe-area view finds it; it wins over the config's.
TEST(CommandLine, SafeAreaReachesTheScreen) {
    // The script prints the anchors that the view sets, which are the safe area's edges as
    // fractions of the screen.
    TempDir package, data;
    package.Write("config.json", R"({"safeArea": "0,0,360,640"})");
    package.Write("Resources/Lua/Main.lua", R"(
        function Main()
            local o = SceneObject.New("Panel")
            o:AddComponent("RectTransform")
            o:AddComponent("SivSafeAreaView"):ApplySafeArea()
            local r = o:GetComponent("RectTransform")
            print(string.format("%.3f %.3f %.3f %.3f", r.anchorMin.x, r.anchorMin.y, r.anchorMax.x, r.anchorMax.y))
        end
    )");
    const std::string dir = package.Path().string(), dataDir = data.Path().string();
    // On the default 720x1280 screen the area starts at 64 / 1280 = 0.05 and ends at (64 + 1152) /
    // 1280 = 0.95, over the full width.
    auto fromFlag = RunProcess(LumberaExe().string(),
                               {"run", dir, "--data-dir", dataDir, "--frames", "1", "--safe-area", "0,64,720,1152"});
    EXPECT_EQ(fromFlag.status, 0) << fromFlag.err;
    EXPECT_EQ(fromFlag.out, "0.000 0.050 1.000 0.950\n");
    // The same package and data folder without the flag: the config's 360x640 is half of each
    // side, hence 0.5. This also shows that the flag's area isn't kept from the run before.
    auto fromConfig = RunProcess(LumberaExe().string(), {"run", dir, "--data-dir", dataDir, "--frames", "1"});
    EXPECT_EQ(fromConfig.status, 0) << fromConfig.err;
    EXPECT_EQ(fromConfig.out, "0.000 0.000 0.500 0.500\n");
}

// The screen the canvases adapt to; the default is the reference portrait screen.
TEST(CommandLine, ScreenSizeReachesTheScripts) {
    TempDir package, data;
    package.Write("Resources/Lua/Main.lua", "function Main() print(Screen.width .. 'x' .. Screen.height) end\n");
    // Both runs start from these arguments, so --screen is the only difference between them.
    const std::vector<std::string> base = {
        "run", package.Path().string(), "--data-dir", data.Path().string(), "--frames", "1", "--fixed-dt", "0.02"};
    auto r = RunProcess(LumberaExe().string(), base);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("720x1280\n"), std::string::npos) << r.out;
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--screen", "1080x2160"});
    r = RunProcess(LumberaExe().string(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("1080x2160\n"), std::string::npos) << r.out;
}

} // namespace
