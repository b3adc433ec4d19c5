#include "integration/ExampleRun.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace lumbera::test;

namespace {

// The banner's strip: 64 pixels high, its top 140 below the screen's top, dark blue; its yellow text stays
// inside the mask (x 30 to 690).
void ExpectBannerTextInItsStrip(const lumbera::PixelImage& image) {
    const int stripMiddle = 140 + 32;
    const auto strip = RgbAt(image, 10, stripMiddle);
    EXPECT_GT(strip[2], strip[0]) << "the strip's dark blue";
    int yellowInMask = 0, yellowOutside = 0;
    for (int y = stripMiddle - 20; y <= stripMiddle + 20; ++y)
        for (int x = 0; x < kExampleWidth; ++x) {
            const auto p = RgbAt(image, x, y);
            if (p[0] > 150 && p[1] > 120 && p[2] < 120) ++(x >= 30 && x < 690 ? yellowInMask : yellowOutside);
        }
    EXPECT_GT(yellowInMask, 50);
    EXPECT_EQ(yellowOutside, 0) << "the mask clips the text";
}

// The coloured lines crossing a row between two x, counted as runs of coloured pixels.
int LinesAcross(const lumbera::PixelImage& image, int yFromTop, int fromX, int toX) {
    int runs = 0;
    bool inLine = false;
    for (int x = fromX; x < toX; ++x) {
        const auto p = RgbAt(image, x, yFromTop);
        const bool coloured = p[0] > 100 || p[1] > 100 || p[2] > 150;
        if (coloured && !inLine) ++runs;
        inLine = coloured;
    }
    return runs;
}

// The default run: the packed window with the leaderboard, the radar chart and the page view, under the banner
// and beside the float lines. It scrolls the list, turns the page view to its second page and says what it
// shows; the frame shows each widget where the window puts it.
TEST(WidgetsExample, ShowsTheListThePageViewTheRadarChartAndTheBannerOnOneScreen) {
    const PackedExampleCopy package("widgets");
    ASSERT_EQ(package.Pack().status, 0) << package.Pack().err;
    const ExampleRun run = package.Run(150);
    const ProcessResult& r = run.result;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[warning] RadarChart"), std::string::npos) << r.err;

    std::smatch list;
    ASSERT_TRUE(std::regex_search(
        r.out, list, std::regex("widgets: list of 300 players, (\\d+) row objects, (\\d+) fills, top row #(\\d+)")))
        << r.out;
    EXPECT_LE(std::stoi(list[1]), 12) << "only the rows in view plus one";
    EXPECT_LT(std::stoi(list[2]), 60) << "rows are reused, not made per entry";
    EXPECT_GT(std::stoi(list[3]), 10) << "the list scrolled down";
    EXPECT_NE(r.out.find("widgets: page view on page 2 of 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: banner shows \"Lucky catch! Player Ahai"), std::string::npos) << r.out;

    if (!run.drawn) GTEST_SKIP() << r.err;
    const auto& image = run.image;
    ExpectBannerTextInItsStrip(image);
    // The second page's green fills the page view (x 30 to 690, y 930 to 1150 from the top).
    const auto page = RgbAt(image, 60, 960);
    EXPECT_GT(page[1], page[0] + 40) << page[0] << "," << page[1] << "," << page[2];
    EXPECT_GT(page[1], page[2] + 20);
    // The value polygon's orange at the pentagon's centre.
    const auto value = RgbAt(image, 535, 441);
    EXPECT_GT(value[0], 200) << value[0] << "," << value[1] << "," << value[2];
    EXPECT_LT(value[2], 100);
    // A leaderboard row's blue between the list's edges.
    const auto row = RgbAt(image, 38, 529);
    EXPECT_GT(row[2], row[0] + 40) << row[0] << "," << row[1] << "," << row[2];
    EXPECT_EQ(LinesAcross(image, 700, 380, 700), 5);
}

// WIDGET=banner and WIDGET=floatline show one widget alone, each as large as the screen, without the window
// (so without packing).
TEST(WidgetsExample, EachSingleWidgetModeShowsOnlyItsWidget) {
    const auto package = SourceDir() / "examples/widgets";
    {
        SCOPED_TRACE("banner");
        const ExampleRun run = RunExample(package, 60, {"WIDGET=banner"});
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(run.result.err.find("[error]"), std::string::npos) << run.result.err;
        EXPECT_EQ(run.result.out.find("widgets:"), std::string::npos) << "no window";
        if (run.drawn) {
            ExpectBannerTextInItsStrip(run.image);
            EXPECT_EQ(LinesAcross(run.image, 640, 0, kExampleWidth), 0);
        }
    }
    {
        SCOPED_TRACE("floatline");
        const ExampleRun run = RunExample(package, 60, {"WIDGET=floatline"});
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(run.result.err.find("[error]"), std::string::npos) << run.result.err;
        // Half way down the screen, five coloured lines cross the row apart from each other.
        if (run.drawn) {
            EXPECT_EQ(LinesAcross(run.image, 640, 0, kExampleWidth), 5);
        }
    }
}

} // namespace
