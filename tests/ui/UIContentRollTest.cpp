// UIContentRoll: a tall notice crawling up inside its viewport, from a real window template, on the manual clock.
#include "UiFixture.h"

#include "engine/core/Log.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "ui/UIContentRoll.h"
#include "ui/UIMonoBehaviour.h"
#include "ui/WindowMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

constexpr double kRollStep = 0.1;

const char* kRollScript = R"(
local M = {}
function M.New() return setmetatable({}, { __index = M }) end
return M
)";

// A 300 x `viewHeight` viewport holding a notice `height` tall hung from its top edge.
std::string RollJson(const std::string& name, int height, int viewHeight, const std::string& rollFields) {
    return R"({ "name": ")" + name + R"(", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1] } },
        { "type": "UIMonoBehaviour", "fields": { "UIType": 1, "LuaName": "RollWin" } } ],
      "children": [ { "name": "Viewport", "components": [
          { "type": "RectTransform", "fields": { "sizeDelta": [300, )" +
           std::to_string(viewHeight) + R"(] } }, { "type": "RectMask" } ],
        "children": [ { "name": "Notice", "components": [
          { "type": "RectTransform", "fields": { "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
            "sizeDelta": [300, )" +
           std::to_string(height) + R"(] } },
          { "type": "Image" },
          { "type": "UIContentRoll", "fields": { "Parent": { "ref": "Viewport" } )" +
           rollFields + " } } ] } ] } ] }";
}

class UIContentRollTest : public UiFixture {
protected:
    void Add(const std::string& name, int height, int viewHeight, const std::string& rollFields = "") {
        engine.Singleton<Screen>().SetSize(720, 1280);
        Script("UI/RollWin.lua", kRollScript);
        WindowBundle("UI/" + name, RollJson(name, height, viewHeight, rollFields));
    }
    UIContentRoll* Show(const std::string& name) {
        UIMonoBehaviour* ui = Windows().CreateUIByName(name, false);
        if (!ui) return nullptr;
        UIContentRoll* roll = ui->GetSceneObject().Find("Viewport/Notice")->GetComponent<UIContentRoll>();
        engine.Step(kRollStep); // starts it
        return roll;
    }
    // How far the notice has moved up from where it started.
    static float Risen(const UIContentRoll& roll) { return roll.GetTransform().LocalPosition().y - roll.rectOriginY; }
    // Steps until the game clock has moved on by `seconds`.
    void Run(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / kRollStep)); i < n; ++i) engine.Step(kRollStep);
    }
};

// The crawl goes up at rollSpeed until the notice's end is in view, pauses waitTime seconds there, jumps back to
// the top, pauses as long again and crawls again; the template sets speed and pause.
TEST_F(UIContentRollTest, CrawlsPausesAtTheEndJumpsBackPausesAndCrawlsAgain) {
    struct Case {
        const char* name;
        int height, viewHeight;
        std::string fields;
        float speed;
        double wait;
    } cases[] = {
        {"Rules", 600, 400, "", 30, 5},
        {"Notice", 500, 400, R"(, "rollSpeed": 50, "waitTime": 2)", 50, 2},
    };
    for (const Case& c : cases) Add(c.name, c.height, c.viewHeight, c.fields);
    Boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIContentRoll* roll = Show(c.name);
        ASSERT_NE(roll, nullptr);
        const float travel = float(c.height - c.viewHeight);
        const double crawl = travel / c.speed;
        // Half-way through the crawl it has risen half the way.
        Run(crawl / 2);
        EXPECT_NEAR(Risen(*roll), travel / 2, c.speed * kRollStep * 1.5);
        EXPECT_TRUE(roll->isRoll);
        // At the end it stops within a frame's step past it and stays there through the pause.
        Run(crawl / 2 + 2 * kRollStep);
        const float atEnd = Risen(*roll);
        EXPECT_GE(atEnd, travel);
        EXPECT_LE(atEnd, travel + c.speed * kRollStep * 1.01f);
        EXPECT_FALSE(roll->isRoll);
        Run(c.wait - 3 * kRollStep);
        EXPECT_EQ(Risen(*roll), atEnd);
        // Then back at the top, still for as long again.
        Run(4 * kRollStep);
        EXPECT_EQ(Risen(*roll), 0);
        Run(c.wait - 5 * kRollStep);
        EXPECT_EQ(Risen(*roll), 0);
        EXPECT_FALSE(roll->isRoll);
        // And crawling again.
        Run(6 * kRollStep);
        EXPECT_TRUE(roll->isRoll);
        EXPECT_TRUE(roll->canStartCoroutine);
        EXPECT_GT(Risen(*roll), 0);
        EXPECT_LT(Risen(*roll), travel);
        EXPECT_EQ(roll->GetTransform().LocalPosition().z, 0);
    }
}

// A notice no taller than its viewport (exactly as tall included) never moves and never pauses.
TEST_F(UIContentRollTest, ANoticeThatFitsNeverMoves) {
    Add("Exact", 400, 400);
    Add("Short", 300, 400);
    Boot();
    for (const char* name : {"Exact", "Short"}) {
        UIContentRoll* roll = Show(name);
        ASSERT_NE(roll, nullptr);
        const glm::vec3 start = roll->GetTransform().LocalPosition();
        Run(20);
        EXPECT_EQ(roll->GetTransform().LocalPosition(), start) << name;
        EXPECT_FALSE(roll->isContentBiggerThanView) << name;
        EXPECT_TRUE(roll->isRoll) << name;
        EXPECT_TRUE(roll->canStartCoroutine) << name;
    }
}

// Hidden in the middle of a pause (which stops the pause), shown again it pauses once more and crawls on, instead
// of waiting for a pause that will never end.
TEST_F(UIContentRollTest, HiddenDuringThePauseItStillRollsOnWhenShownAgain) {
    Add("Rules", 600, 400);
    Boot();
    UIContentRoll* roll = Show("Rules");
    ASSERT_NE(roll, nullptr);
    Run(200.0 / 30 + 1);
    ASSERT_FALSE(roll->isRoll);
    SceneObject& notice = roll->GetSceneObject();
    notice.SetActive(false);
    Run(20);
    notice.SetActive(true);
    Run(5 + 2 * kRollStep);
    EXPECT_EQ(Risen(*roll), 0);
    Run(5 + 2 * kRollStep);
    EXPECT_TRUE(roll->isRoll);
    EXPECT_GT(Risen(*roll), 0);
}

// Without a Parent it says so once and stays put.
TEST_F(UIContentRollTest, WithoutAParentItSaysSoAndStaysPut) {
    LogCapture log(engine.GetLog());
    WindowBundle("UI/Lone", R"({ "name": "Lone", "components": [
        { "type": "RectTransform" }, { "type": "UIMonoBehaviour", "fields": { "UIType": 1, "LuaName": "RollWin" } } ],
      "children": [ { "name": "Notice", "components": [
          { "type": "RectTransform", "fields": { "sizeDelta": [300, 900] } }, { "type": "UIContentRoll" } ] } ] })");
    Script("UI/RollWin.lua", kRollScript);
    Boot();
    UIMonoBehaviour* ui = Windows().CreateUIByName("Lone", false);
    ASSERT_NE(ui, nullptr);
    SceneObject* notice = ui->GetSceneObject().Find("Notice");
    engine.Step(kRollStep);
    const glm::vec3 start = notice->GetTransform().LocalPosition();
    Run(3);
    EXPECT_EQ(notice->GetTransform().LocalPosition(), start);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UIContentRoll on 'Notice': needs its own UI rectangle and a Parent"));
}

} // namespace
