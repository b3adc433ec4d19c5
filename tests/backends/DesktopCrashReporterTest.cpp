/*
 * Checks that DesktopCrashReporter turns uncaught errors and fatal signals into text files in a
 * crash directory. A reporter writes only after Init has accepted an id and key and
 * EnableUncaughtErrorHandler has then succeeded; the tests walk that order and its failures.
 * Script errors go through ReportUncaught, whose result gives a status, a location and an error
 * text. Signals are raised in a child process, and the parent reads the file left behind.
 * FatalSignalReport's file naming and time formatting are also tested directly with fixed times.
 */
#include "backends/DesktopCrashReporter.h"
#include "backends/FatalSignalReport.h"
#include "base/FileRead.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <unistd.h>

namespace lumbera {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppId = "0a1b2c3d4e";
constexpr const char* kAppKey = "5f0e4d3c-2b1a-4098-8765-43210fedcba9";

// A file that cannot be read counts as empty, so a check for expected text fails instead of
// raising.
std::string ReadFile(const fs::path& path) { return ReadWholeFile(path).value_or(""); }

// Gives each test its own crash directory path without creating the directory, so a test can tell
// that nothing was written, and a first report has to create the missing folders.
class CrashReportDirTest : public ::testing::Test {
protected:
    std::vector<fs::path> Reports() const {
        std::vector<fs::path> files;
        // directory_iterator throws on a missing directory, and before the first report that is
        // the normal state.
        if (fs::exists(dir))
            for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
        // Directory order is unspecified; sorting makes the result the same on each run.
        std::sort(files.begin(), files.end());
        return files;
    }

    test::TempDir temp;
    const fs::path root = temp.Path();
    // Built from `root`, which is built from `temp`, so these three members must stay in this
    // order.
    const fs::path dir = root / "data" / "crashes";
};

using DesktopCrashReporterTest = CrashReportDirTest;

// The id must be ten lower-case hex digits. The key must be hex in dashed groups of 8-4-4-4-12,
// and there upper case is accepted.
TEST(CrashReporterArguments, IdAndKeyAreChecked) {
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {kAppId, kAppKey, true},
        {kAppId, "5F0E4D3C-2B1A-4098-8765-43210FEDCBA9", true},
        {"0A1B2C3D4E", kAppKey, false},                          // upper-case id
        {"0a1b2c3d4", kAppKey, false},                           // 9 characters
        {"0a1b2c3d4e5", kAppKey, false},                         // 11 characters
        {"0a1b2c3d4g", kAppKey, false},                          // not hex
        {"", kAppKey, false},                                    //
        {kAppId, "5f0e4d3c2b1a4098876543210fedcba9", false},     // no dashes
        {kAppId, "5f0e4d3c-2b1a-4098-8765-43210fedcba", false},  // 35 characters
        {kAppId, "5f0e4d3c-2b1a-4098-8765_43210fedcba9", false}, // wrong separator
        {kAppId, "5f0e4d3c-2b1a-4098-8765-43210fedcbaz", false}, // not hex
        {kAppId, "", false},
    };
    for (const auto& [id, key, valid] : cases) {
        SCOPED_TRACE(id + " / " + key);
        DesktopCrashReporter reporter(fs::temp_directory_path() / "lumbera-crash-never-written");
        EXPECT_EQ(reporter.Init(id, key), valid);
        EXPECT_EQ(reporter.Initialised(), valid);
        // Enabling depends on a successful Init, so all three answers agree in each case.
        EXPECT_EQ(reporter.EnableUncaughtErrorHandler(), valid);
    }
}

TEST_F(DesktopCrashReporterTest, WritesOneReportPerErrorWithTheFieldsButNotTheKey) {
    DesktopCrashReporter reporter(dir);
    ASSERT_TRUE(reporter.Init(kAppId, kAppKey));
    reporter.SetDeviceId("dev-42");
    // The line break in the user name tests that a value cannot start a line of its own. It has to
    // come out as a space, or "forged: line" would look like another field.
    reporter.SetDefaultConfig("official", "1.05", "105", "player\nforged: line", "Pixel 7");
    ASSERT_TRUE(reporter.EnableUncaughtErrorHandler());
    EXPECT_TRUE(reporter.FatalSignalHandlerInstalled());

    const CrashReportResult first =
        reporter.ReportUncaught("Lua error: attempt to index nil\nstack traceback:\n\t[C]: ?");
    const CrashReportResult second = reporter.ReportUncaught("second error");
    ASSERT_EQ(first.status, CrashReportStatus::Written) << first.error;
    ASSERT_EQ(second.status, CrashReportStatus::Written) << second.error;

    const auto files = Reports();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(first.location, second.location);
    // The trailing number keeps two reports from the same second apart; date and time alone would
    // collide.
    const std::regex name(R"(crash-\d{8}-\d{6}-\d+\.txt)");
    for (const auto& f : files) EXPECT_TRUE(std::regex_match(f.filename().string(), name)) << f;

    const std::string text = ReadFile(first.location);
    EXPECT_EQ(fs::path(first.location).parent_path(), dir);
    // The pattern spells out the whole report with literal line breaks, so field order and the
    // closing newline are checked too. Only the time is left open.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(^Lumbera crash report
app id: 0a1b2c3d4e
device id: dev-42
channel: official
version: 1\.05
build number: 105
user: player forged: line
model: Pixel 7
time: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC
uncaught error:
Lua error: attempt to index nil
stack traceback:
	\[C\]: \?
$)"))) << text;
    EXPECT_EQ(text.find(kAppKey), std::string::npos);
    EXPECT_NE(ReadFile(second.location).find("uncaught error:\nsecond error\n"), std::string::npos);
}

TEST_F(DesktopCrashReporterTest, AnErrorRepeatedEveryFrameIsOneReport) {
    DesktopCrashReporter reporter(dir);
    ASSERT_TRUE(reporter.Init(kAppId, kAppKey));
    ASSERT_TRUE(reporter.EnableUncaughtErrorHandler());
    const CrashReportResult first = reporter.ReportUncaught("Main.lua:3: boom");
    ASSERT_EQ(first.status, CrashReportStatus::Written);
    // The same text again yields Repeated with the first file's location, and no new file. An
    // error raised in each frame would otherwise fill the disk.
    for (int frame = 0; frame < 100; ++frame) {
        const CrashReportResult again = reporter.ReportUncaught("Main.lua:3: boom");
        EXPECT_EQ(again.status, CrashReportStatus::Repeated);
        EXPECT_EQ(again.location, first.location);
    }
    // Only equal text counts as a repeat; a different message gets its own file.
    EXPECT_EQ(reporter.ReportUncaught("Main.lua:4: other").status, CrashReportStatus::Written);
    EXPECT_EQ(Reports().size(), 2u);
}

TEST_F(DesktopCrashReporterTest, NothingIsWrittenBeforeInitAndEnable) {
    DesktopCrashReporter reporter(dir);
    EXPECT_EQ(reporter.ReportUncaught("too early").status, CrashReportStatus::Disabled);
    EXPECT_FALSE(reporter.EnableUncaughtErrorHandler());
    EXPECT_EQ(reporter.ReportUncaught("still too early").status, CrashReportStatus::Disabled);
    ASSERT_TRUE(reporter.Init(kAppId, kAppKey));
    EXPECT_EQ(reporter.ReportUncaught("initialised, not enabled").status, CrashReportStatus::Disabled);
    // Neither refused reports nor Init may create the directory.
    EXPECT_FALSE(fs::exists(dir));

    ASSERT_TRUE(reporter.EnableUncaughtErrorHandler());
    EXPECT_EQ(reporter.ReportUncaught("now").status, CrashReportStatus::Written);
    // A bad configuration later switches reporting off again.
    EXPECT_FALSE(reporter.Init("bad", kAppKey));
    EXPECT_EQ(reporter.ReportUncaught("after bad init").status, CrashReportStatus::Disabled);
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(DesktopCrashReporterTest, AnUnwritableDirectoryIsAFailureNotAThrow) {
    // A regular file stands where a parent directory is needed. Unlike missing write permission,
    // this also fails when the tests run as root.
    temp.Write("file", "x");
    DesktopCrashReporter reporter(root / "file" / "crashes");
    ASSERT_TRUE(reporter.Init(kAppId, kAppKey));
    ASSERT_TRUE(reporter.EnableUncaughtErrorHandler());
    const CrashReportResult r = reporter.ReportUncaught("boom");
    EXPECT_EQ(r.status, CrashReportStatus::Failed);
    EXPECT_EQ(r.error,
              "Failed to write crash report in '" + (root / "file" / "crashes").string() + "': Not a directory");
}

TEST_F(DesktopCrashReporterTest, APathTooLongForTheSignalHandlerStillReportsErrorsWhereItCan) {
    // A single name of 5000 characters is beyond what Linux file systems accept, so creating the
    // directory fails too.
    const fs::path deep = dir / std::string(5000, 'd');
    DesktopCrashReporter reporter(deep);
    ASSERT_TRUE(reporter.Init(kAppId, kAppKey));
    // Enabling still succeeds without the signal part: ReportUncaught keeps working and returns
    // the reason for its failure.
    EXPECT_TRUE(reporter.EnableUncaughtErrorHandler());
    EXPECT_FALSE(reporter.FatalSignalHandlerInstalled());
    const CrashReportResult r = reporter.ReportUncaught("boom");
    EXPECT_EQ(r.status, CrashReportStatus::Failed);
    EXPECT_NE(r.error.find("File name too long"), std::string::npos) << r.error;
}

TEST_F(CrashReportDirTest, ReportFilesAreNamedByUtcTimeAndNeverOverwritten) {
    constexpr int64_t kMay1st2024Noon = 1714564800;
    const std::string d = dir.string();
    char path[4200];
    unsigned number = 1;
    // `number` is both input and output: the search for a free name starts at it, and it comes
    // back as the next one to try, here 1 in and 2 out. The result is an open descriptor that the
    // caller must close.
    const int first = FatalSignalReport::CreateReportFile(d, kMay1st2024Noon, number, path, sizeof(path));
    ASSERT_GE(first, 0);
    close(first);
    EXPECT_EQ(std::string(path), d + "/crash-20240501-120000-1.txt");
    EXPECT_EQ(number, 2u);

    unsigned again = 1; // another writer starting from 1 in the same second takes the next free number
    // Number 1 is taken by the file above, so the call moves on to 2 instead of overwriting it.
    const int second = FatalSignalReport::CreateReportFile(d, kMay1st2024Noon, again, path, sizeof(path));
    ASSERT_GE(second, 0);
    close(second);
    EXPECT_EQ(std::string(path), d + "/crash-20240501-120000-2.txt");
    EXPECT_EQ(Reports().size(), 2u);

    EXPECT_EQ(FatalSignalReport::TimeLine(kMay1st2024Noon), "time: 2024-05-01 12:00:00 UTC\n");
    // This time and the next are 86401 seconds apart, one day and one second, so 29 February 2000
    // lies between them. Date code that missed this leap day would get one of them wrong.
    EXPECT_EQ(FatalSignalReport::TimeLine(951782399), "time: 2000-02-28 23:59:59 UTC\n");
    EXPECT_EQ(FatalSignalReport::TimeLine(951868800), "time: 2000-03-01 00:00:00 UTC\n");

    char tiny[16];
    // A buffer too small for the path gives a negative errno value, not a shortened name.
    EXPECT_EQ(FatalSignalReport::CreateReportFile(d, kMay1st2024Noon, number, tiny, sizeof(tiny)), -ENAMETOOLONG);
}

struct SignalCase {
    int signal;
    const char* name;
};

class FatalSignalTest : public CrashReportDirTest, public ::testing::WithParamInterface<SignalCase> {};

// The child enables the reporter and dies of the signal; the parent finds the child's report.
TEST_P(FatalSignalTest, WritesAReportThenDiesOfTheSignal) {
    // The fast style forks and runs the statement at once, so the child shares this fixture's
    // directory. The threadsafe style would run the test anew in the child, with a fixture of its
    // own, and the parent would find no report.
    GTEST_FLAG_SET(death_test_style, "fast");
    const SignalCase c = GetParam();
    // The child must really die of the signal: the handler writes its report and then lets the
    // signal take effect. If raise returned, _exit(0) would end the child normally and the check
    // would fail.
    EXPECT_EXIT(
        {
            DesktopCrashReporter reporter(dir);
            reporter.Init(kAppId, kAppKey);
            reporter.SetDeviceId("dev-1");
            reporter.EnableUncaughtErrorHandler();
            reporter.SetDefaultConfig("ch", "1.0", "100", "u", "m"); // after enabling: the handler sees it too
            raise(c.signal);
            _exit(0);
        },
        ::testing::KilledBySignal(c.signal), "");
    const auto files = Reports();
    ASSERT_EQ(files.size(), 1u);
    const std::string text = ReadFile(files[0]);
    EXPECT_NE(text.find("app id: 0a1b2c3d4e\ndevice id: dev-1\nchannel: ch\n"), std::string::npos) << text;
    EXPECT_NE(text.find("model: m\ntime: "), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("fatal signal: ") + c.name + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(kAppKey), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AllFatalSignals, FatalSignalTest,
                         ::testing::Values(SignalCase{SIGSEGV, "SIGSEGV"}, SignalCase{SIGBUS, "SIGBUS"},
                                           SignalCase{SIGFPE, "SIGFPE"}, SignalCase{SIGILL, "SIGILL"},
                                           SignalCase{SIGABRT, "SIGABRT"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrashReportDirTest, TheReporterGivesTheSignalHandlersBack) {
    // The struct keyword is required because a function of the same name hides the type. A null
    // new action makes sigaction only read the current one.
    struct sigaction before {};
    sigaction(SIGSEGV, nullptr, &before);
    {
        DesktopCrashReporter reporter(dir);
        ASSERT_TRUE(reporter.Init(kAppId, kAppKey));
        ASSERT_TRUE(reporter.EnableUncaughtErrorHandler());
        struct sigaction during {};
        sigaction(SIGSEGV, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    sigaction(SIGSEGV, nullptr, &after);
    // Compared with the earlier handler rather than the default one, since the test process may
    // have had its own handler installed.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace
} // namespace lumbera
