// The animation example's figure scene packed and run headless: the figure changes its dressing, the dragon is
// steered left, and the frame shows both where the scene puts them.
#include "integration/ExampleRun.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace lumbera::test;

namespace {

// Pixels in the box (from the top-left) close to the colour.
int Near(const lumbera::PixelImage& image, int x0, int y0, int x1, int y1, std::array<int, 3> colour) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto p = RgbAt(image, x, y);
            if (std::abs(p[0] - colour[0]) + std::abs(p[1] - colour[1]) + std::abs(p[2] - colour[2]) < 40) ++n;
        }
    return n;
}

class FigureExample : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(package.Pack().status, 0) << package.Pack().err; }
    PackedExampleCopy package{"animation"};
};

// With the shared camera (128 pixels a unit) the figure's hair is at about (540, 215) from the top-left, its
// body at (540, 385), the dragon's head right of its body at (665, 895), or left of it at (430, 870) flying left.
TEST_F(FigureExample, DressesTheFigureAndSteersTheDragon) {
    const ExampleRun first = package.Run(30);
    ASSERT_EQ(first.result.status, 0) << first.result.err;
    EXPECT_EQ(first.result.err.find("[warning]"), std::string::npos) << first.result.err;
    EXPECT_EQ(first.result.out.find("figure: the figure or dragon bundle is missing"), std::string::npos);
    EXPECT_NE(first.result.out.find("figure: hair1 + weapon1, cloak 1, idle"), std::string::npos) << first.result.out;
    EXPECT_NE(first.result.out.find("dragon: idle"), std::string::npos);
    const ExampleRun later = package.Run(120);
    ASSERT_EQ(later.result.status, 0) << later.result.err;
    EXPECT_NE(later.result.out.find("figure: hair2 + weapon2, cloak 2, attack"), std::string::npos) << later.result.out;
    EXPECT_NE(later.result.out.find("dragon: flying left"), std::string::npos) << later.result.out;

    if (!first.drawn || !later.drawn) GTEST_SKIP() << first.result.err;
    const std::array<int, 3> brownHair{140, 80, 30}, yellowHair{250, 210, 40}, tunic{60, 110, 200};
    EXPECT_GT(Near(first.image, 500, 190, 580, 240, brownHair), 200) << "the first hair";
    EXPECT_EQ(Near(first.image, 500, 190, 580, 240, yellowHair), 0);
    EXPECT_GT(Near(later.image, 500, 190, 580, 240, yellowHair), 200) << "the second hair";
    EXPECT_GT(Near(later.image, 500, 330, 580, 440, tunic), 2000) << "the same body under it";
    // The dragon's head: right of its body while walking, left of it while flying left.
    const std::array<int, 3> head{80, 190, 100};
    EXPECT_GT(Near(first.image, 630, 870, 700, 920, head), 200);
    EXPECT_LT(Near(later.image, 630, 870, 700, 920, head), 20);
    EXPECT_GT(Near(later.image, 395, 845, 470, 900, head), 200);
}

} // namespace
