/*
 * Checks the text ProgressBar writes to a stream, one test per behaviour: plain lines, a bar
 * redrawn in place, long names cut short, and silence when there is nothing to do.
 */
#include "tools/ProgressBar.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace lumbera;

namespace {

TEST(PackProgressBar, PlainLinesOnePerStep) {
    std::ostringstream out;
    {
        ProgressBar bar(out, ProgressBar::Style::Lines, 2);
        bar.Advance("common");
        bar.Advance("ui/hellowindow");
    }
    EXPECT_EQ(out.str(), "[1/2] common\n[2/2] ui/hellowindow\n");
}

TEST(PackProgressBar, BarRedrawsOneLineAndEndsIt) {
    std::ostringstream out;
    ProgressBar bar(out, ProgressBar::Style::Bar, 4);
    bar.Advance("a");
    bar.Advance("b");
    bar.Finish();
    bar.Advance("after finish");
    std::string s = out.str();
    // Holds only if the first newline is also the last character.
    EXPECT_EQ(s.find('\n'), s.size() - 1) << s; // one line, ended once
    // Step 2 of 4 fills 15 of the 30 cells.
    EXPECT_NE(s.find("\r[###############---------------] 2/4 b"), std::string::npos) << s;
    EXPECT_EQ(s.find("after finish"), std::string::npos);
}

TEST(PackProgressBar, LongItemsAreShortenedFromTheFront) {
    std::ostringstream out;
    ProgressBar bar(out, ProgressBar::Style::Bar, 1);
    bar.Advance(std::string(50, 'a') + "/tail");
    EXPECT_NE(out.str().find("1/1 ...aaaa"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("/tail\x1b[K"), std::string::npos) << out.str();
}

TEST(PackProgressBar, NothingDrawnWritesNothing) {
    // The inner block destroys the bar before the stream is read, so the destructor's output
    // counts too.
    std::ostringstream out;
    { ProgressBar bar(out, ProgressBar::Style::Bar, 0); }
    EXPECT_EQ(out.str(), "");
}

} // namespace
