// PageView: a paged scroll view from a real window template, turned by drags, buttons and scripts.
#include "UiFixture.h"

#include "backends/Gles3RenderDevice.h"
#include "backends/PngJpegImageCodec.h"
#include "engine/core/Log.h"
#include "engine/draw/CanvasDrawer.h"
#include "engine/scene/Screen.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "ui/PageView.h"
#include "ui/UIMonoBehaviour.h"
#include "ui/WindowMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

constexpr double kPageFrame = 1.0 / 60.0;
constexpr int kScreenWidth = 720, kScreenHeight = 1280;

const char* kPagerScript = R"(
local M = {}
function M.New() return setmetatable({}, { __index = M }) end
return M
)";

const char* kPageColours[] = {"[0.9, 0.2, 0.2, 1]", "[0.2, 0.8, 0.2, 1]", "[0.2, 0.3, 0.9, 1]", "[0.9, 0.8, 0.1, 1]"};

// A window with a 400 x 300 page view in the middle of the 720 x 1280 screen (x 160 to 560, y 490 to 790),
// its content `contentWidth` wide holding `pages` coloured pages side by side and, after the first, an
// inactive child; page-back and page-forward buttons below it at (60, 340) and (660, 340).
std::string PagerJson(const std::string& name, int contentWidth, int pages) {
    std::string children;
    for (int i = 0; i < pages; ++i) {
        const float from = float(i) / float(pages), to = float(i + 1) / float(pages);
        children += std::string(i ? "," : "") + R"({ "name": "Page)" + std::to_string(i) +
                    R"(", "components": [ { "type": "RectTransform", "fields": { "anchorMin": [)" +
                    std::to_string(from) + R"(, 0], "anchorMax": [)" + std::to_string(to) +
                    R"(, 1], "sizeDelta": [-20, -20] } }, { "type": "Image", "fields": { "color": )" +
                    kPageColours[i % 4] + " } } ] }";
        if (i == 0)
            children += R"(, { "name": "Off", "active": false, "components": [ { "type": "RectTransform" } ] })";
    }
    auto button = [](const char* name, int x) {
        return std::string(R"({ "name": ")") + name + R"(", "components": [
            { "type": "RectTransform", "fields": { "anchoredPosition3D": [)" +
               std::to_string(x) + R"(, -300, 0],
              "sizeDelta": [80, 80] } },
            { "type": "Image", "fields": { "color": [0.7, 0.7, 0.7, 1] } }, { "type": "Button" } ] })";
    };
    return R"({ "name": ")" + name + R"(", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1] } },
        { "type": "UIMonoBehaviour", "fields": { "UIType": 1, "LuaName": "PagerWin" } } ],
      "children": [
        { "name": "Pager", "components": [
            { "type": "RectTransform", "fields": { "sizeDelta": [400, 300] } },
            { "type": "Image", "fields": { "color": [0.15, 0.15, 0.15, 1] } },
            { "type": "RectMask" },
            { "type": "ScrollRect", "fields": { "content": { "ref": "Pager/Content", "component": "RectTransform" },
                "horizontal": true, "vertical": false } },
            { "type": "PageView", "fields": { "speed": 2,
                "LeftButton": { "ref": "Left", "component": "Button" },
                "RightButton": { "ref": "Right", "component": "Button" } } } ],
          "children": [ { "name": "Content", "components": [
              { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
                "sizeDelta": [)" +
           std::to_string(contentWidth) + R"(, 0] } } ], "children": [ )" + children + R"( ] } ] },
        )" +
           button("Left", -300) + "," + button("Right", 300) + " ] }";
}

class PageViewTest : public UiFixture {
protected:
    // A window of that name with a page view, for Show after Boot.
    void AddPager(const std::string& name, int contentWidth, int pages) {
        engine.Singleton<Screen>().SetSize(kScreenWidth, kScreenHeight);
        Script("UI/PagerWin.lua", kPagerScript);
        WindowBundle("UI/" + name, PagerJson(name, contentWidth, pages));
    }
    void Open() {
        AddPager("PagerWin", 1600, 4);
        Boot();
        Show("PagerWin");
    }
    void Show(const std::string& name) {
        UIMonoBehaviour* ui = nullptr;
        try {
            ui = Windows().CreateUIByName(name, false);
        } catch (const std::exception& e) {
            // The template's own fault is in the log.
            std::string logged;
            for (const LogEntry& entry : log.Entries()) logged += entry.text + "\n";
            FAIL() << e.what() << "\n" << logged;
        }
        ASSERT_NE(ui, nullptr);
        pager = ui->GetSceneObject().Find("Pager")->GetComponent<PageView>();
        ASSERT_NE(pager, nullptr);
        scroll = pager->GetSceneObject().GetComponent<ScrollRect>();
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kPageFrame);
    }
    float Position() const { return scroll->HorizontalNormalizedPosition(); }
    // Frames until the view rests (at most two seconds of them).
    void Settle() {
        for (int i = 0; i < 120; ++i) {
            const float before = Position();
            engine.Step(kPageFrame);
            if (Position() == before && !PointerInput::Of(engine).Busy()) return;
        }
    }
    // A drag from the middle of the view by dx screen pixels over 0.2 s, released, then the glide.
    void DragBy(float dx) {
        PointerInput::Of(engine).Drag({360, 640}, {dx, 0}, 0.2);
        Settle();
    }

    PageView* pager = nullptr;
    ScrollRect* scroll = nullptr;
    LogCapture log{engine.GetLog()};
};

// One entry per active page, a viewport's width apart in normalised terms; the view stays put until used.
TEST_F(PageViewTest, StartingBuildsThePageTableFromTheActivePagesAndDoesNotMove) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(pager->ChildCount, 4);
    ASSERT_EQ(pager->posList.size(), 4u);
    const float expected[] = {0, 1.0f / 3, 2.0f / 3, 1};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(pager->posList[i], expected[i], 1e-6) << i;
    EXPECT_TRUE(pager->isDrag);
    EXPECT_EQ(pager->curIndex, 0);
    EXPECT_EQ(PageView::Latest(engine), pager);
    EXPECT_FLOAT_EQ(Position(), 0);
}

// A release glides to the page nearest to where the view was let go: short drags come back, drags past half a
// page go on to the next page, in both directions, and past the ends the view returns to the end page.
TEST_F(PageViewTest, DragsSnapToTheNearestPage) {
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Case {
        int startPage;
        float dx; // screen pixels; the view moves by the drag less the first step that began it
        int page;
    } cases[] = {
        {0, -100, 0}, {0, -300, 1}, {1, -150, 1}, {1, -300, 2},  {2, 120, 2},
        {2, 320, 1},  {0, 150, 0},  {3, -200, 3}, {0, -1150, 3}, {3, 700, 1},
    };
    for (const Case& c : cases) {
        pager->pageTo(c.startPage);
        Settle();
        ASSERT_NEAR(Position(), pager->posList[size_t(c.startPage)], 1e-5);
        DragBy(c.dx);
        EXPECT_EQ(pager->curIndex, c.page) << c.startPage << " by " << c.dx;
        EXPECT_FALSE(pager->isDrag);
        EXPECT_NEAR(Position(), pager->posList[size_t(c.page)], 1e-5) << c.startPage << " by " << c.dx;
    }
}

// A fast swipe let go right on a page stays there: the scroll view's own glide does not carry it past the page.
TEST_F(PageViewTest, AFlingReleasedOnAPageStaysOnIt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    PointerInput& input = PointerInput::Of(engine);
    using K = PointerAction::Kind;
    // The drag begins at x 480 (past the threshold); from there the content follows the pointer one page left.
    const std::pair<K, float> actions[] = {{K::Down, 500}, {K::Move, 480}, {K::Move, 280}, {K::Move, 80}, {K::Up, 80}};
    for (const auto& [kind, x] : actions) {
        input.Push({kind, {x, 640}, {}, 0});
        engine.Step(kPageFrame);
    }
    EXPECT_EQ(pager->curIndex, 1);
    for (int i = 0; i < 30; ++i) {
        EXPECT_NEAR(Position(), 1.0f / 3, 1e-5) << "frame " << i << " after the release";
        engine.Step(kPageFrame);
    }
}

// Each frame covers a share of the way left that grows with the time since the glide began (time x speed), until
// the view is within that share of the page and lands on it; a faster view gets there in fewer frames.
TEST_F(PageViewTest, TheGlideAcceleratesAndLandsOnThePage) {
    ASSERT_NO_FATAL_FAILURE(Open());
    int framesAt[2] = {0, 0};
    const float speeds[] = {2, 6};
    for (int s = 0; s < 2; ++s) {
        pager->pageTo(0);
        Settle();
        pager->speed = speeds[s];
        pager->pageTo(2);
        const float target = pager->posList[2];
        std::vector<float> shares; // of the way left, per frame
        while (std::abs(Position() - target) > 1e-5f && shares.size() < 600) {
            const float left = target - Position();
            engine.Step(kPageFrame);
            shares.push_back(1 - (target - Position()) / left);
        }
        ASSERT_NEAR(Position(), target, 1e-5) << "speed " << speeds[s];
        ASSERT_GE(shares.size(), 2u);
        for (size_t i = 0; i + 1 < shares.size(); ++i)
            EXPECT_NEAR(shares[i], float(i + 1) * kPageFrame * speeds[s], 1e-3) << "frame " << i;
        EXPECT_LT(shares[shares.size() - 2], 1) << "it lands before it would cover the whole way";
        framesAt[s] = int(shares.size());
        const float landed = Position();
        Frames(3);
        EXPECT_EQ(Position(), landed) << "it rests there";
    }
    EXPECT_LT(framesAt[1], framesAt[0]);
}

// The buttons, clicked through the pointer, turn one page and stop at both ends.
TEST_F(PageViewTest, ButtonsTurnOnePageAndStopAtTheEnds) {
    ASSERT_NO_FATAL_FAILURE(Open());
    auto click = [this](float x) {
        PointerInput::Of(engine).Click({x, 340});
        Settle();
    };
    const float left = 60, right = 660;
    struct Step {
        float x;
        int page;
    } steps[] = {{left, 0}, {right, 1}, {right, 2}, {right, 3}, {right, 3}, {left, 2}, {left, 1}, {left, 0}, {left, 0}};
    for (const Step& s : steps) {
        click(s.x);
        EXPECT_EQ(pager->curIndex, s.page);
        EXPECT_NEAR(Position(), pager->posList[size_t(s.page)], 1e-5);
    }
}

// Scripts page by index, by the int event and by the buttons' handlers, change the speed and rebuild the page
// table; an index with no page is reported and changes nothing.
TEST_F(PageViewTest, ScriptsTurnPagesAndRebuildTheTable) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Lua(R"(
        local pv = PageView.pageViewIn
        assert(pv and pv.ChildCount == 4 and pv.speed == 2 and pv.LeftButton and pv.RightButton)
        pv.speed = 5
        pv:pageTo(3)
    )");
    EXPECT_EQ(pager->speed, 5);
    Settle();
    EXPECT_EQ(pager->curIndex, 3);
    EXPECT_NEAR(Position(), 1, 1e-5);

    Lua("PageView.pageViewIn.FanYe:Invoke(1)");
    Settle();
    EXPECT_EQ(pager->curIndex, 1);
    EXPECT_NEAR(Position(), 1.0f / 3, 1e-5);

    Lua("local pv = PageView.pageViewIn; pv:OnRightButton(); pv:OnRightButton(); pv:OnLeftButton()");
    Settle();
    EXPECT_EQ(pager->curIndex, 2);

    Lua("PageView.pageViewIn:pageTo(-1); PageView.pageViewIn:pageTo(4)");
    Settle();
    EXPECT_EQ(pager->curIndex, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "PageView on 'Pager': no page 4 among 4"));

    // Drag handlers called by a script: the view rests where it was let go until the end picks a page.
    Lua("PageView.pageViewIn:OnBeginDrag(nil)");
    EXPECT_TRUE(pager->isDrag);
    EXPECT_NEAR(pager->startDragHorizontal, 2.0f / 3, 1e-5);
    scroll->SetHorizontalNormalizedPosition(0.45f);
    Frames(3);
    EXPECT_NEAR(Position(), 0.45f, 1e-5);
    Lua("PageView.pageViewIn:OnEndDrag(nil)");
    Settle();
    EXPECT_EQ(pager->curIndex, 1) << "0.45 is nearest to 1/3";

    // A page shown later counts once the table is rebuilt, which turns back to the first page.
    pager->GetSceneObject().Find("Content/Off")->SetActive(true);
    Lua("PageView.pageViewIn:resetScroll()");
    EXPECT_EQ(pager->ChildCount, 5);
    EXPECT_EQ(pager->curIndex, 0);
    EXPECT_NEAR(pager->posList[4], 400.0f * 4 / 1200, 1e-5);
    Settle();
    EXPECT_FLOAT_EQ(Position(), 0);
}

// A content no wider than its view has nothing to scroll: every page sits at 0, and dragging, paging and the
// buttons leave the view where it is, with no NaN anywhere.
TEST_F(PageViewTest, AContentAsWideAsTheViewPutsEveryPageAtTheStart) {
    struct Case {
        const char* name;
        int pages;
    } cases[] = {{"OnePage", 1}, {"Squashed", 3}};
    for (const Case& c : cases) AddPager(c.name, 400, c.pages);
    Boot();
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Show(c.name));
        EXPECT_EQ(pager->ChildCount, c.pages);
        for (float p : pager->posList) EXPECT_EQ(p, 0) << c.pages << " pages";
        DragBy(-150);
        EXPECT_EQ(pager->curIndex, 0);
        pager->OnRightButton();
        Settle();
        EXPECT_EQ(pager->curIndex, c.pages > 1 ? 1 : 0);
        EXPECT_FALSE(std::isnan(Position()));
        EXPECT_FLOAT_EQ(Position(), 0);
        EXPECT_FLOAT_EQ(pager->targethorizontal, 0);
        Windows().CloseAll(true);
        engine.Step(kPageFrame);
    }
}

// Drawn headless, the view shows the page it turned to and nothing of the others.
TEST_F(PageViewTest, TheViewShowsThePageItTurnedTo) {
    std::string why;
    std::unique_ptr<IRenderDevice> device = OpenHeadlessRenderDevice(kScreenWidth, kScreenHeight, why);
    if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
    CanvasDrawer drawer(*device);
    ASSERT_NO_FATAL_FAILURE(Open());
    auto draw = [&] {
        std::string error;
        EXPECT_TRUE(drawer.DrawFrame(UiSystem::Of(engine).BuildDrawList(), kScreenWidth, kScreenHeight,
                                     RgbaColor{0, 0, 0, 1}, error))
            << error;
        return device->ReadPixels();
    };
    auto at = [](const PixelImage& image, int x, int y) {
        const uint8_t* p = image.rgba.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // Page colours as drawn (0.9 -> 230, 0.2 -> 51, ...), read at the view's centre, and outside the view.
    const std::vector<int> colours[] = {{230, 51, 51}, {51, 204, 51}, {51, 77, 230}, {230, 204, 26}};
    for (int page : {0, 2, 1}) {
        pager->pageTo(page);
        Settle();
        const PixelImage frame = draw();
        const std::vector<int> centre = at(frame, 360, 640), outside = at(frame, 600, 640);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], colours[page][i], 2) << "page " << page;
        EXPECT_EQ(outside, (std::vector<int>{0, 0, 0})) << "masked off";
        if (page == 1) {
            // Half-way through a drag both neighbours show.
            PointerInput::Of(engine).Push({PointerAction::Kind::Down, {360, 640}, {}, 0});
            PointerInput::Of(engine).Push({PointerAction::Kind::Move, {300, 640}, {}, 0});
            PointerInput::Of(engine).Push({PointerAction::Kind::Move, {200, 640}, {}, 0});
            Frames(2);
            const PixelImage shot = draw();
            if (const char* dir = std::getenv("LUMBERA_SHOT_DIR")) {
                ImageEncodeResult png = PngJpegImageCodec().EncodePng(shot);
                ASSERT_TRUE(png.Ok()) << png.error;
                std::ofstream(std::string(dir) + "/widget-pageview.png", std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.bytes.data()), std::streamsize(png.bytes.size()));
            }
        }
    }
}

} // namespace
