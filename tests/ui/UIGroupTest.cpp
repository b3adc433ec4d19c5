// The recycling list through a real window template, real Lua fill callbacks and pointer drags.
#include "UiFixture.h"

#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/ScrollRect.h"
#include "ui/UIGroup.h"
#include "ui/UIGroupContentItem.h"
#include "ui/WindowMgr.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

// A drag lasting 0.1 s spreads over six of these frames, which fixes how far the content moves in
// one frame.
constexpr double kGroupFrame = 1.0 / 60.0;

// A window with a 200 x 400 list centred on the 720 x 1280 screen (screen x 260..460, y 440..840): items
// 100 x 50, no inertia so a drag's end is where the content stays.
std::string ListWindowJson() {
    // Grid and Renderer both hang from their top left corner, so cells run down in negative y
    // while the grid's anchored y grows as the content moves up: y = 50 * line brings that line to
    // the top of the view. Renderer is inactive because it is the pattern for the items and not an
    // item itself.
    return R"({ "name": "ListWin", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1] } },
        { "type": "UIMonoBehaviour", "fields": { "UIType": 1, "LuaName": "ListWin" } } ],
      "children": [
        { "name": "List", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                                   "sizeDelta": [200, 400] } },
            { "type": "Image" },
            { "type": "ScrollRect", "fields": { "inertia": false, "movementType": 2 } },
            { "type": "UIGroup", "fields": { "arrangement": 2, "perLine": 1, "Padding": [0, 0, 0, 0] } } ],
          "children": [
            { "name": "Renderer", "active": false, "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                                       "sizeDelta": [100, 50] } },
                { "type": "Image" } ] },
            { "name": "Grid", "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 1], "anchorMax": [0, 1],
                                                       "pivot": [0, 1] } } ] } ] } ] })";
}

// The script side: data names in `data`, fills counted per index in `fills` and listed in `fillLog`; the fill
// names the item object after the data it shows.
const char* kListScript = R"(
local M = {}
function M.New() return setmetatable({}, { __index = M }) end
function M.Awake(self, ui, go)
    list = go.transform:Find("List").gameObject:GetComponent("UIGroup")
    list.onInitializeItem = UIGroup_OnInitializeItem(function(item, index)
        fills[index] = (fills[index] or 0) + 1
        fillLog[#fillLog + 1] = index
        item.name = data[index + 1] or ("?" .. index)
    end)
end
return M
)";

// Tests change the list through the Lua globals data and list, then compare the group's own fields
// with what the fill callback left behind in fills, fillLog and the item names.
class UIGroupTest : public UiFixture {
protected:
    // The script and the bundle are registered before Boot, and the window is created after it.
    void SetUp() override {
        engine.Singleton<Screen>().SetSize(720, 1280);
        Script("UI/ListWin.lua", kListScript);
        WindowBundle("UI/ListWin", ListWindowJson());
        Boot();
        // The three tables must exist before the window does, because the fill callback indexes
        // them. Awake stores the UIGroup in the global list, which the tests call from here on.
        Lua(R"(
            fills, fillLog, data = {}, {}, {}
            WindowMgr.Instance:CreateUIByName("ListWin", false)
        )");
        engine.Step(kGroupFrame);
        group = Cast<UIGroup>(engine.FindByName("List")->GetComponent<UIGroup>());
        ASSERT_NE(group, nullptr);
    }
    // n data items named "d0", "d1", ...
    void Data(int n) { Lua("data = {} for i = 0, " + std::to_string(n - 1) + " do data[i + 1] = 'd' .. i end"); }
    // This is null while the group has no grid set, so a caller that runs before the first OnInit
    // has to check it.
    RectTransform* Grid() const { return group->grid.Get(); }
    // Sorted, because recycling leaves listItem in no particular order. Duplicates are kept, so
    // two items showing the same index make the comparison with Window() fail.
    std::vector<int> Shown() const {
        std::vector<int> out;
        for (const Ref<UIGroupContentItem>& item : group->listItem) out.push_back(item->index);
        std::sort(out.begin(), out.end());
        return out;
    }
    // The data indices of the lines from the current line on, as many lines as are kept.
    std::vector<int> Window() const {
        std::vector<int> out;
        const int n = group->maxPerLine;
        for (int d = group->curScrollPerLineIndex * n; d < (group->curScrollPerLineIndex + group->viewCount) * n; ++d)
            if (d < group->dataCount) out.push_back(d);
        return out;
    }
    // Every item in use shows the data of its index, sits at its cell and is visible; the items out of use are not.
    void ExpectConsistent(const std::string& what) {
        // Needs the Lua data to match the list already, since names are compared with the data as
        // it is now. An ASSERT that fails here leaves this helper but not the calling test.
        SCOPED_TRACE(what);
        EXPECT_EQ(Shown(), Window());
        for (const Ref<UIGroupContentItem>& item : group->listItem) {
            ASSERT_GE(item->index, 0);
            // DataAt drops the leading letter and it is put back here, so an inserted 'dn'
            // compares as "dn". An index without data gives a bare "d", which cannot match the "?"
            // name the callback sets.
            EXPECT_EQ(item->GetSceneObject().Name(), "d" + DataAt(item->index)) << item->index;
            EXPECT_EQ(item->mTransform->LocalPosition(), group->GetLocalPositionByIndex(item->index));
            EXPECT_EQ(item->CanvasGroup->Alpha(), 1.0f);
        }
        // Spare items stay active and are hidden through their CanvasGroup, so transparency and
        // raycast blocking are what must be checked, not the active flag.
        for (const Ref<UIGroupContentItem>& item : group->unUseItem) {
            EXPECT_EQ(item->index, -1);
            EXPECT_EQ(item->CanvasGroup->Alpha(), 0.0f);
            EXPECT_FALSE(item->CanvasGroup->BlocksRaycasts());
            EXPECT_TRUE(item->GetSceneObject().ActiveSelf());
        }
    }
    std::string DataAt(int index) {
        // Lua tables count from 1 and the list from 0, hence index + 1.
        Lua("at = (data[" + std::to_string(index + 1) + "] or '?'):sub(2)");
        return Global("at").value_or("");
    }
    // The indices filled since the last call.
    std::vector<int> NewFills() {
        // Reading and emptying the log in one chunk means a fill is reported by exactly one call.
        // An index filled twice appears twice in the result, and an empty log gives an empty
        // vector because the loop is not entered.
        Lua("s = table.concat(fillLog, ',') fillLog = {}");
        std::vector<int> out;
        const std::string s = Global("s").value_or("");
        size_t at = 0;
        while (at < s.size()) {
            const size_t comma = s.find(',', at);
            out.push_back(std::stoi(s.substr(at, comma - at)));
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Counts all children of the grid, in use or spare, so it also sees objects that neither of
    // the group's lists holds any more.
    size_t ItemObjects() const { return Grid()->ChildCount(); }

    UIGroup* group = nullptr;
};

// Each frame moves the content about 110 points, a little over two lines, while nine lines are
// kept. No line can therefore be jumped over between two frames, which is what lets the test
// demand that all 10000 indices get filled.
TEST_F(UIGroupTest, TenThousandItemsDraggedEndToEndFillEachIndexOnceAsItEntersTheView) {
    Data(10000);
    Lua("list:OnInit(10000)");
    EXPECT_EQ(group->viewCount, 9); // 400 / 50 + 1
    EXPECT_EQ(Grid()->GetRect().height, 500000);
    EXPECT_EQ(NewFills(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ExpectConsistent("start");
    const std::vector<int> first = Window();
    std::set<int> filled(first.begin(), first.end());
    PointerInput& input = PointerInput::Of(engine);
    int frames = 0;
    // Up to the end in drags of 660 points (13 lines) over six frames each, then back up a little.
    const float lastY = 500000 - 400;
    // Full drags of 660 points need 757 rounds for 499600 points, roughly 4500 frames. The limit
    // of 20000 just keeps a list that is stuck from looping for good.
    while (Grid()->AnchoredPosition().y < lastY - 0.5f && frames < 20000) {
        input.Drag({360, 450}, {0, 660}, 0.1);
        do {
            const std::vector<int> before = Shown();
            engine.Step(kGroupFrame);
            ++frames;
            const std::vector<int> now = Shown();
            std::vector<int> entered;
            std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(entered));
            // Compared every frame, so a refill of an item that stayed in view fails at once, as
            // does an index that entered without being filled.
            ASSERT_EQ(NewFills(), entered) << "frame " << frames;
            ASSERT_LE(ItemObjects(), 9u);
            for (int d : entered) ASSERT_TRUE(filled.insert(d).second) << d << " filled twice";
        } while (input.Busy());
    }
    EXPECT_NEAR(Grid()->AnchoredPosition().y, lastY, 0.5f);
    EXPECT_EQ(filled.size(), 10000u);
    EXPECT_EQ(*filled.rbegin(), 9999);
    ExpectConsistent("end");
    Lua("many = 0 for _, c in pairs(fills) do if c > 1 then many = many + 1 end end");
    EXPECT_EQ(Global("many"), "0");

    input.Drag({360, 800}, {0, -300}, 0.1);
    while (input.Busy()) engine.Step(kGroupFrame);
    engine.Step(kGroupFrame);
    // From the last window (9992 on) back to the current line: what came into view was filled.
    const int line = group->curScrollPerLineIndex;
    EXPECT_LT(line, 9992 - 3);
    std::vector<int> entered;
    // The log was emptied in the last frame of the way down, so it now holds the fills of the way
    // back alone. Indices from 9992 on were still shown and must not be filled again.
    for (int d = line; d < 9992; ++d) entered.push_back(d);
    EXPECT_EQ(NewFills(), entered);
    ExpectConsistent("back up");
    EXPECT_EQ(ItemObjects(), 9u);
}

TEST_F(UIGroupTest, ArrangementsPlaceCellsWithGapsAndMargins) {
    struct Case {
        const char* name;
        const char* arrangement;
        int perLine, count;
        glm::vec2 gridSize;
        int viewCount;
        // Expected cell of index 7.
        glm::vec3 seventh;
        bool horizontal, vertical;
    };
    // Cells 100 x 50, gaps 10 across and 6 down, margins left 4, right 5, top 7, bottom 8.
    const Case cases[] = {
        {"vertical", "Vertical", 3, 10, {5, 8 + 7 + 4 * 50 + 3 * 6}, 9, {4 + 110, -2 * 56 - 7, 0}, false, true},
        {"horizontal",
         "Horizontal",
         3,
         10,
         {5 + 4 + 4 * 100 + 3 * 10, 10},
         3,
         {4 + 2 * 110, -1 * 56 - 7, 0},
         true,
         false},
        {"none", "None", 3, 10, {5, 5}, 3, {1 * 110, -2 * 56, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data(c.count);
        Lua("list.LeftSpacing, list.RightSpacing, list.TopSpacing, list.BottomSpacing = 4.9, 5, 7, 8");
        // The gap down comes before the gap across in OnInit. The same group is set up again for
        // each case, so margins, arrangement and line length must all replace those of the case
        // before.
        Lua("list:OnInit(" + std::to_string(c.count) + ", 6, 10, UIGroup.Arrangement." + c.arrangement + ", " +
            std::to_string(c.perLine) + ")");
        EXPECT_EQ(group->Padding.left, 4); // written through a float, truncated
        EXPECT_EQ(Grid()->GetRect().Size(), c.gridSize);
        EXPECT_EQ(group->viewCount, c.viewCount);
        EXPECT_EQ(group->scrollRect->Horizontal(), c.horizontal);
        EXPECT_EQ(group->scrollRect->Vertical(), c.vertical);
        EXPECT_EQ(group->GetLocalPositionByIndex(7), c.seventh);
        ExpectConsistent(c.name);
        engine.Step(kGroupFrame); // the objects of the last init go
    }
    // Reads the cell of the last case, None, which ignores the margins: 1 * 110 and -2 * 56.
    Lua("p = list:GetLocalPositionByIndex(7) px, py = string.format('%g', p.x), string.format('%g', p.y)");
    EXPECT_EQ(Global("px"), "110");
    EXPECT_EQ(Global("py"), "-112");
}

TEST_F(UIGroupTest, InsertAndDeleteKeepTheVisibleItemsConsistent) {
    // A script edit: the data changes first, then the list is told.
    struct Case {
        const char* name;
        int scrolledToLine;
        const char* edit;
        int count;
    };
    const Case cases[] = {
        {"insert in the middle", 0, "table.insert(data, 4, 'dn') list:AddItem(3)", 31},
        {"insert at the start", 0, "table.insert(data, 1, 'dn') list:AddItem(0)", 31},
        {"insert at the end", 0, "table.insert(data, 'dn') list:AddItem(30)", 31},
        {"insert in view at the end", 22, "table.insert(data, 26, 'dn') list:AddItem(25)", 31},
        {"append at the end in view", 22, "table.insert(data, 'dn') list:AddEndItem()", 31},
        {"delete in the middle", 0, "table.remove(data, 4) list:DelItem(3)", 29},
        {"delete at the start", 0, "table.remove(data, 1) list:DelItem(0)", 29},
        {"delete at the end", 22, "table.remove(data, 30) list:DelItem(29)", 29},
        {"delete in view at the end", 22, "table.remove(data, 26) list:DelItem(25)", 29},
        {"out of range", 0, "list:DelItem(30) list:AddItem(31) list:DelItem(-1)", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data(30);
        if (Grid()) Grid()->SetAnchoredPosition({0, 0}); // from the case before
        Lua("list:OnInit(30)");
        if (c.scrolledToLine > 0) {
            Grid()->SetAnchoredPosition({0, 50.0f * c.scrolledToLine});
            // Setting the position directly takes a frame to reach the list, and the current line
            // is checked right after.
            engine.Step(kGroupFrame);
        }
        ASSERT_EQ(group->curScrollPerLineIndex, c.scrolledToLine);
        Lua(c.edit);
        EXPECT_EQ(group->dataCount, c.count);
        EXPECT_EQ(Grid()->GetRect().height, 50.0f * c.count);
        ExpectConsistent(c.name);
        engine.Step(kGroupFrame);
    }
}

// No frame is stepped in this test, so each call must move the content and rearrange the items
// before it returns.
TEST_F(UIGroupTest, AppendingScrollsToTheEndAndResetGoesBackToTheTop) {
    Data(30);
    Lua("list:OnInit(30) data[31] = 'd30' list:AddItem()");
    EXPECT_EQ(group->dataCount, 31);
    EXPECT_NEAR(group->scrollRect->VerticalNormalizedPosition(), 0, 1e-5);
    EXPECT_EQ(group->curScrollPerLineIndex, 23); // (31 - 8) lines above the view
    ExpectConsistent("appended at the end");
    Lua("list:ResetPosition()");
    EXPECT_EQ(Grid()->AnchoredPosition(), glm::vec2(0, 0));
    EXPECT_EQ(group->curScrollPerLineIndex, 0);
    ExpectConsistent("back at the top");
    Lua("list:SetViewNormalizedPosition(0.5)");
    EXPECT_EQ(group->curScrollPerLineIndex, int(0.5f * (1550 - 400) / 50));
    ExpectConsistent("half way");
}

// An empty list does not listen to the scroll rect. The first append adds the listener and the
// second must not add another, hence the count of exactly 1.
TEST_F(UIGroupTest, AnEmptyListStartsWithItsFirstAppend) {
    Data(3);
    Lua("list:OnInit(0)");
    EXPECT_EQ(Grid()->GetRect().Size(), glm::vec2(5, 5));
    EXPECT_TRUE(group->listItem.empty());
    EXPECT_EQ(group->scrollRect->OnValueChanged().ListenerCount(), 0u);
    Lua("list:AddEndItem() list:AddEndItem()");
    EXPECT_EQ(group->dataCount, 2);
    EXPECT_EQ(group->scrollRect->OnValueChanged().ListenerCount(), 1u);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1}));
    ExpectConsistent("two appended");
}

// Emptying the list and filling it again, over and over, keeps the item objects to one window's worth.
TEST_F(UIGroupTest, EmptyingAndRefillingDoesNotPileUpItemObjects) {
    Data(20);
    Lua("list:OnInit(20)");
    for (int round = 0; round < 3; ++round) {
        // The data stays as it was, so after the refill the names are d0 to d19 again. Both loops
        // run without a frame between them, and the step afterwards lets discarded objects go
        // before they are counted.
        Lua("for i = 1, 20 do list:DelItem(0) end");
        EXPECT_EQ(group->dataCount, 0);
        Lua("for i = 1, 20 do list:AddEndItem() end");
        engine.Step(kGroupFrame);
        EXPECT_EQ(group->dataCount, 20);
        EXPECT_LE(ItemObjects(), 9u) << "round " << round;
        // Equal counts mean that no child of the grid has been dropped from both lists.
        EXPECT_EQ(ItemObjects(), group->listItem.size() + group->unUseItem.size()) << "round " << round;
        ExpectConsistent("refilled");
    }
}

TEST_F(UIGroupTest, AMissingGridIsReportedAndChangesNothing) {
    // DestroyImmediate, so that the grid is already gone when OnInit runs without a frame in
    // between.
    engine.DestroyImmediate(engine.FindByName("Grid"));
    Lua("list:OnInit(5)");
    // The message names the scroll rect and the renderer that were found and leaves the grid's
    // place blank. The refused call must not store the 5 it was given.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "异常:请检测<List>对象上UIWarpContent对应ScrollRect、grid、renderer "
                                              "是否存在值....List (ScrollRect) __Renderer (SceneObject)"));
    EXPECT_EQ(group->dataCount, 0);
    EXPECT_TRUE(group->listItem.empty());
}

} // namespace
