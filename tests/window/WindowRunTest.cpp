/*
 * Runs the program as a child process and judges its windowed mode from outside, by exit status,
 * printed lines, window pixels and screenshot files. The fixture builds a packed copy of the hello
 * example whose game table prints progress, and each test starts the program on that copy. Tests
 * that act on a live window wait for the ready line, find the window by process id and then send
 * it input through the X session.
 */
#include "backends/PngJpegImageCodec.h"
#include "base/FileRead.h"
#include "support/BackgroundProcess.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

#include "window/XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>

using namespace lumbera::test;
using namespace std::chrono_literals;

namespace {

// The example's window and button, with a game table that only opens the window and reports: no scripted
// clicks, the screen and canvas sizes whenever they change, and when it has drawn a few frames.
constexpr const char* kGameTable = R"(
local LGameMgr = {}
local frames, lastW, lastH = 0, nil, nil
function LGameMgr.Start()
    WindowMgr.Instance:SetScreenRatio(false)
    WindowMgr.Instance:CreateUIByName("HelloWindow", true)
end
function LGameMgr.OnUIOpen(ui) end
function LGameMgr.OnUIClose(ui) end
function Update()
    frames = frames + 1
    if Screen.width ~= lastW or Screen.height ~= lastH then
        lastW, lastH = Screen.width, Screen.height
        local canvas = SceneObject.Find("Canvas").transform.rect
        print(string.format("window test: screen %d x %d, canvas %g x %g", lastW, lastH, canvas.width, canvas.height))
    end
    if frames == 20 then print("window test: ready") end
end
return LGameMgr
)";

class WindowRun : public ::testing::Test {
protected:
    // The copy comes first because std::filesystem::copy refuses files that already exist, and the
    // game table has to end up in the copied tree.
    void SetUp() override {
        std::filesystem::copy(SourceDir() / "examples/hello", package.Path(), std::filesystem::copy_options::recursive);
        auto packed = RunProcess(LumberaExe().string(), {"pack", (package.Path() / "content").string(),
                                                         (package.Path() / "StreamingAssets").string()});
        // A fatal failure in SetUp keeps gtest from running the test body, so no test starts on an
        // unpacked example.
        ASSERT_EQ(packed.status, 0) << packed.err;
        package.Write("Resources/Lua/Global/LGameMgr.lua", kGameTable);
    }

    std::vector<std::string> RunArgs(std::vector<std::string> extra) const {
        std::vector<std::string> args{"run", package.Path().string(), "--data-dir", data.Path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    TempDir package;
    TempDir data;
    TempDir output;
    XSession x;
};

constexpr const char* kNoDisplay = "no X display (DISPLAY is unset or unreachable); scripts/test.sh runs the window "
                                   "tests under Xvfb";

// The largest difference in one colour channel: {200, 40, 10} against {190, 70, 10} gives 30. Two
// unreadable points, both -1s, give 0 and so count as alike.
int Distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    int most = 0;
    for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(a[c] - b[c]));
    return most;
}

TEST_F(WindowRun, ClickOnTheDrawnButtonRunsItsHandlerAndClosingQuits) {
    if (!x.Open()) GTEST_SKIP() << kNoDisplay;
    BackgroundProcess run(LumberaExe().string(), RunArgs({"--window", "--window-scale", "0.5"}), output.Path());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitForOutput("window test: ready", 20s)) << run.Out() << run.Err();
    const auto w = x.WindowOf(run.Pid(), 10s);
    ASSERT_NE(w, 0u) << run.Err();
    int width = 0, height = 0;
    x.Size(w, width, height);
    EXPECT_EQ(width, 360);
    EXPECT_EQ(height, 640);
    // The button (320 x 160 screen pixels centred 200 above the bottom) is shown at half size in the window.
    const int buttonX = 180, buttonY = 640 - 100;
    // The button covers x 100 to 260 in the window, so 60 left of its centre is still on it, while
    // (10, 10) lies outside. Polled, since the frame may not have reached the X server yet.
    EXPECT_TRUE(WaitUntil([&] { return Distance(x.Shown(w, buttonX - 60, buttonY), x.Shown(w, 10, 10)) > 10; }, 5s))
        << "the window does not show the button";
    // Rules out a handler that ran by itself; otherwise the line awaited below would not show that
    // the click caused it.
    EXPECT_EQ(run.Out().find("hello: clicked"), std::string::npos) << run.Out();

    x.Click(w, buttonX, buttonY);
    EXPECT_TRUE(run.WaitForOutput("hello: clicked Button of window 1", 10s)) << run.Out() << run.Err();

    x.Close(w);
    const auto status = run.Wait(10s);
    ASSERT_TRUE(status) << "the run did not end when its window closed\n" << run.Err();
    EXPECT_EQ(*status, 0) << run.Err();
}

TEST_F(WindowRun, ResizingTheWindowResizesTheScreenAndTheCanvasFollows) {
    if (!x.Open()) GTEST_SKIP() << kNoDisplay;
    BackgroundProcess run(LumberaExe().string(), RunArgs({"--window", "--window-scale", "0.5"}), output.Path());
    ASSERT_TRUE(run.WaitForOutput("window test: ready", 20s)) << run.Out() << run.Err();
    // The screen is the window size divided by the scale, so a 360 x 640 window at 0.5 gives the
    // game 720 x 1280.
    EXPECT_NE(run.Out().find("window test: screen 720 x 1280, canvas 720 x 1280"), std::string::npos) << run.Out();
    const auto w = x.WindowOf(run.Pid(), 10s);
    ASSERT_NE(w, 0u) << run.Err();

    // A wide window: the canvas keeps matching the width, so it gets shorter.
    x.Resize(w, 400, 300);
    // 400 x 300 divided by 0.5 gives 800 x 600; at a canvas width of 720 the height is 600 * 720 /
    // 800 = 540.
    EXPECT_TRUE(run.WaitForOutput("window test: screen 800 x 600, canvas 720 x 540", 10s)) << run.Out() << run.Err();
    // The window manager's screen ratio followed.
    EXPECT_TRUE(
        WaitUntil([&] { return run.Err().find("Canvas.height:540,Canvas.width:720") != std::string::npos; }, 5s))
        << run.Err();
    x.Close(w);
    EXPECT_EQ(run.Wait(10s), 0) << run.Err();
}

// A file that cannot be read gives a default image instead of a failure, so callers must check the
// size before they rely on the pixels.
lumbera::PixelImage ReadPng(const std::filesystem::path& file) {
    auto bytes = lumbera::ReadWholeFile(file);
    if (!bytes) return {};
    return lumbera::PngJpegImageCodec()
        .Decode(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()))
        .image;
}

TEST_F(WindowRun, ScreenshotsOfAWindowRunAreTheFramesAHeadlessRunDraws) {
    if (!x.Open()) GTEST_SKIP() << kNoDisplay;
    // Each run writes to a directory of its own, so the second does not overwrite the first. With
    // a fixed step of 0.05, 12 frames cover 0.6 seconds in both runs whatever their real speed,
    // which makes the pictures comparable.
    auto shoot = [&](const std::string& name, std::vector<std::string> extra) {
        const auto dir = output.Path() / name;
        std::vector<std::string> flags{"--fixed-dt",
                                       "0.05",
                                       "--frames",
                                       "12",
                                       "--screenshot",
                                       (dir / "last.png").string(),
                                       "--screenshot-every",
                                       "6",
                                       (dir / "series").string()};
        flags.insert(flags.end(), extra.begin(), extra.end());
        auto r = RunProcess(LumberaExe().string(), RunArgs(flags));
        EXPECT_EQ(r.status, 0) << r.err;
        return r;
    };
    auto windowed = shoot("window", {"--window", "--window-scale", "0.5"});
    // Without this, a run that fell back to headless would be compared with another headless run,
    // and the test could pass without a window.
    ASSERT_EQ(windowed.err.find("no display"), std::string::npos) << windowed.err;
    EXPECT_NE(windowed.err.find("Drawing in a window"), std::string::npos) << windowed.err;
    shoot("headless", {});
    for (const char* file : {"last.png", "series/frame-000006.png", "series/frame-000012.png"}) {
        const auto a = ReadPng(output.Path() / "window" / file);
        const auto b = ReadPng(output.Path() / "headless" / file);
        // The full screen size, not the halved window size. Checking it also keeps two missing
        // files, whose default images would be equal, from passing.
        EXPECT_EQ(a.width, 720) << file;
        EXPECT_EQ(a.height, 1280) << file;
        EXPECT_TRUE(a.rgba == b.rgba) << file << " differs between the window and the headless run";
    }
}

TEST_F(WindowRun, WithoutADisplayTheRunGoesOnHeadless) {
    constexpr const char* kLine = "lumbera: no display for a window: ";
    constexpr const char* kUndrawn = "lumbera: no OpenGL ES for drawing: ";
    const auto shot = output.Path() / "out.png";
    // env removes each variable named after -u, so the program finds no display even when the test
    // itself has one.
    std::vector<std::string> noDisplay{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", LumberaExe().string()};
    for (const auto& a : RunArgs({"--window", "--fixed-dt", "0.05", "--frames", "3", "--screenshot", shot.string()}))
        noDisplay.push_back(a);
    auto r = RunProcess("/usr/bin/env", noDisplay);
    EXPECT_EQ(r.status, 0) << r.err;
    const size_t line = r.err.find(kLine);
    ASSERT_NE(line, std::string::npos) << r.err;
    const size_t end = r.err.find('\n', line);
    EXPECT_EQ(r.err.substr(end - 18, 18), "; running headless") << r.err;
    EXPECT_EQ(r.err.find(kLine, end), std::string::npos) << "said more than once\n" << r.err;
    // A run without OpenGL ES draws nothing, so the screenshot is only expected when that message
    // is absent.
    if (r.err.find(kUndrawn) == std::string::npos) {
        EXPECT_EQ(ReadPng(shot).width, 720) << r.err;
    }

    // Without OpenGL ES at all the headless run goes on undrawn, and says so too.
    std::filesystem::remove(shot);
    // Index 4 is just after the two -u pairs and before the program, where env takes NAME=value
    // settings. Pointing the EGL loader at a file that does not exist leaves it no driver to load.
    noDisplay.insert(noDisplay.begin() + 4, "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/none.json");
    r = RunProcess("/usr/bin/env", noDisplay);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(kLine), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(kUndrawn), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
}

} // namespace
