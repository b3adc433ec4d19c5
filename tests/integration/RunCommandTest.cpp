#include "backends/PngJpegImageCodec.h"
#include "base/FileRead.h"
#include "integration/RunOutput.h"
#include "support/FontFiles.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <span>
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
    // A copy of the example package, its content packed the way the run script does it.
    void CopyExample() {
        std::filesystem::copy(SourceDir() / "examples/hello", package.Path(), std::filesystem::copy_options::recursive);
        auto packed = RunProcess(LumberaExe().string(), {"pack", (package.Path() / "content").string(),
                                                         (package.Path() / "StreamingAssets").string()});
        ASSERT_EQ(packed.status, 0) << packed.err;
    }

    TempDir package;
    TempDir data;
};

TEST_F(RunCommand, MissingPackageDirectoryIsOneLineAndStatus2) {
    auto r = RunProcess(LumberaExe().string(), {"run", (package.Path() / "nope").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(LineCount(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("nope"), std::string::npos);
}

TEST_F(RunCommand, PackageThatIsAFileIsRefused) {
    auto file = package.Write("file.txt", "x");
    auto r = RunProcess(LumberaExe().string(), {"run", file.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(LineCount(r.err), 1u) << r.err;
}

TEST_F(RunCommand, BadConfigIsOneLineAndStatus2) {
    package.Write("config.json", "{ not json");
    auto r = Run({"--frames", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("config.json"), std::string::npos);
}

TEST_F(RunCommand, TlsCaFileThatCannotLoadIsLoggedOnceAtStart) {
    const std::string absolute = (data.Path() / "elsewhere.pem").string();
    struct Case {
        std::string setting;
        std::string path;
    };
    for (const Case& c :
         {Case{"certs/missing.pem", (package.Path() / "certs/missing.pem").string()}, Case{absolute, absolute}}) {
        SCOPED_TRACE(c.setting);
        package.Write("config.json", R"({"tlsCaFile": ")" + c.setting + R"("})");
        auto r = Run({"--frames", "2", "--fixed-dt", "0.02"});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string line = "Cannot load the TLS CA file '" + c.path + "': No such file or directory";
        const size_t at = r.err.find(line);
        EXPECT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << "once: " << r.err;
    }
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
    for (const char* flag : {"--data-dir", "--frames", "--fixed-dt", "--seed", "--config", "--host-rules", "--font",
                             "--window", "--window-scale"})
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
    ASSERT_NO_FATAL_FAILURE(CopyExample());
    auto r = Run({"--fixed-dt", "0.1", "--frames", "200"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line : {"hello: Main() called", "hello: game table Start", "hello: texture HelloIcon is 32 x 32",
                             "hello: async load gave ButtonUp", "hello: the sea has 3 fish under camera Main Camera",
                             "hello: window UI/HelloWindow opened with GUID 1",
                             "hello: window 'HelloWindow' with 4 children on layer WindowUI",
                             "hello: share QR picture of https://lumbera.example/invite",
                             "hello: no avatar server is set (LUMBERA_AVATAR_URL); the avatar stays empty",
                             "hello: window Start (GUID 1, path UI/HelloWindow)", "hello: clicked Button of window 1",
                             "hello: window UI/UIMessageBox opened with GUID 2", "hello: message box: sure",
                             "hello: window UI/UISimpleMsg opened with GUID 3", "hello: window UI/UISimpleMsg closes",
                             "hello: window OnDestroy", "hello: timer tick 4", "hello: done"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out << r.err;
    // Its screen capture draws the frame off screen, where OpenGL ES is there to draw it.
    if (r.err.find("lumbera: no OpenGL ES for drawing: ") == std::string::npos) {
        EXPECT_NE(r.out.find("hello: captured the screen, 720 x 1280"), std::string::npos) << r.out << r.err;
    }
}

// Sets an environment variable for the runs of one test.
struct ScopedEnv {
    ScopedEnv(const char* name, const std::string& value) : name(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(name); }
    const char* name;
};

// The example plays its music and its button's click sound: with no device the run goes on silently after
// one line, and SDL's file-writing driver hears them.
TEST_F(RunCommand, ExamplePlaysItsSoundOrGoesOnSilently) {
    ASSERT_NO_FATAL_FAILURE(CopyExample());
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "nonexistent");
        auto r = Run({"--fixed-dt", "0.1", "--frames", "60"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(CountOf(r.err, "no audio device"), 1u) << r.err;
        EXPECT_NE(r.err.find("running silently"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("hello: background music bgm"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("hello: clicked Button of window 1"), std::string::npos) << r.out;
    }
    TempDir heard;
    const auto file = heard.Path() / "mixed.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", file.string());
    // On the real clock, so the music plays for the run's 20 frames of real time.
    auto r = Run({"--frames", "20"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("no audio device"), std::string::npos) << r.err;
    auto bytes = lumbera::ReadWholeFile(file);
    ASSERT_TRUE(bytes);
    size_t sounding = 0;
    for (size_t i = 0; i + 1 < bytes->size(); i += 2)
        if (std::abs(int(int16_t(uint16_t(uint8_t((*bytes)[i])) | uint16_t(uint8_t((*bytes)[i + 1]) << 8)))) > 64)
            ++sounding;
    EXPECT_GT(sounding, 1000u) << "of " << bytes->size() / 2 << " samples";
}

// The PNG a run wrote, decoded; empty when there is none.
lumbera::PixelImage ReadPng(const std::filesystem::path& file) {
    auto bytes = lumbera::ReadWholeFile(file);
    if (!bytes) return {};
    auto decoded =
        lumbera::PngJpegImageCodec().Decode(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    return decoded.image;
}

// RGB of the pixel at (x, y) from the bottom-left.
std::array<int, 3> RgbFromBottom(const lumbera::PixelImage& image, int x, int y) {
    const uint8_t* p = image.rgba.data() + (size_t(image.height - 1 - y) * size_t(image.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

TEST_F(RunCommand, ScreenshotOfTheExampleShowsItsButton) {
    ASSERT_NO_FATAL_FAILURE(CopyExample());
    const auto shot = data.Path() / "out.png";
    const auto series = data.Path() / "series";
    auto r = Run({"--fixed-dt", "0.05", "--frames", "30", "--screenshot", shot.string(), "--screenshot-every", "10",
                  series.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    if (r.err.find(kUndrawn) != std::string::npos) GTEST_SKIP() << r.err;
    const lumbera::PixelImage image = ReadPng(shot);
    ASSERT_EQ(image.width, 720) << r.err;
    ASSERT_EQ(image.height, 1280);
    // The window's button: 320 x 160 centred 200 pixels above the bottom; the window's own image around it.
    const auto background = RgbFromBottom(image, 40, 600);
    int differing = 0, total = 0;
    for (int y = 130; y < 270; y += 4)
        for (int x = 210; x < 510; x += 4, ++total) {
            const auto p = RgbFromBottom(image, x, y);
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(p[c] - background[c]) > 10) {
                    ++differing;
                    break;
                }
        }
    EXPECT_GT(differing, total / 2) << "background " << background[0] << "," << background[1] << "," << background[2];
    // The sea's camera under the canvas: its blue where nothing swims, and the first fish, swum 1.3 units a
    // second for 1.5 s from (-2, 3), orange through the window's half-clear image.
    const auto sea = RgbFromBottom(image, 40, 600);
    EXPECT_GT(sea[2], sea[0]);
    const auto fish = RgbFromBottom(image, 367, 940);
    EXPECT_GT(fish[0], fish[2] + 20) << fish[0] << "," << fish[1] << "," << fish[2];
    for (const char* frame : {"frame-000010.png", "frame-000020.png", "frame-000030.png"})
        EXPECT_EQ(ReadPng(series / frame).width, 720) << frame;
    EXPECT_FALSE(std::filesystem::exists(series / "frame-000005.png"));
}

TEST_F(RunCommand, WithoutOpenGlTheRunGoesOnUndrawn) {
    Main("print('ran')");
    const auto shot = data.Path() / "out.png";
    // No EGL vendor library to load: EGL cannot open any display.
    auto r = RunProcess("/usr/bin/env", {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/none.json", LumberaExe().string(),
                                         "run", package.Path().string(), "--data-dir", data.Path().string(),
                                         "--fixed-dt", "0.05", "--frames", "3", "--screenshot", shot.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ran"), std::string::npos) << r.out;
    const size_t line = r.err.find(kUndrawn);
    ASSERT_NE(line, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; running undrawn\n", line), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST_F(RunCommand, ScreenshotSeriesNeedsAWholeNumberOfFrames) {
    for (const char* every : {"0", "x", "-3"}) {
        auto r = Run({"--frames", "1", "--screenshot-every", every, (data.Path() / "s").string()});
        EXPECT_EQ(r.status, 2) << every;
        EXPECT_NE(r.err.find("--screenshot-every"), std::string::npos) << r.err;
    }
}

} // namespace
