/*
 * Checks a banner that scrolls queued messages across the screen: how it opens, how long a pass
 * takes, how messages repeat and follow each other, and how it recovers when its window goes away.
 * Messages and settings go in through script calls, engine steps then move the label, and the
 * fixture reads the label's x after each step to tell passes apart. WorldBanner boots in SetUp,
 * while WorldBannerPackage leaves that to the test because a replacement template has to be
 * registered first. Speed and loop count outlast a message, so they apply to later ones in the
 * same test.
 */
#include "UiFixture.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "ui/UIWorldBannerMsg.h"
#include "ui/WindowMgr.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

// A power of two, so adding up steps brings no rounding error into the clock.
constexpr double kBannerStep = 1.0 / 32;

// The shell's own banner template (the package has none), driven from scripts on the manual clock.
class WorldBanner : public UiFixture {
protected:
    void SetUp() override { Boot(); }
    UIWorldBannerMsg* Banner() { return UIWorldBannerMsg::Banner(engine); }
    Text* Label() { return UIWorldBannerMsg::Shared(engine).m_TxtMsg.Get(); }
    // Needs a banner to exist, since the label is reached through it. A hidden banner still has
    // its label and can be read.
    float X() { return Label()->GetTransform().LocalPosition().x; }
    bool Shown() { return Banner() && Banner()->GetSceneObject().ActiveSelf(); }
    // A script expression's value as text.
    std::string Eval(const std::string& expr) {
        // tostring lets booleans and numbers be compared as text. The value passes through the
        // global evaluated, which each call overwrites.
        Lua("evaluated = tostring(" + expr + ")");
        return Global("evaluated").value_or("");
    }
    bool Scrolling() { return Eval("UIWorldBannerMsg.isScrolling") == "true"; }

    // Steps frames until the banner hides (at most maxFrames), calling each() after every frame, and returns
    // the text of every pass seen: a pass is a run of frames in which the text moves left.
    std::vector<std::string> Passes(int maxFrames = 2000, const std::function<void(int)>& each = {}) {
        // Between passes the text jumps back to the right, which ends the run: x values 450, 400,
        // 350, 450, 400 count as two passes. That is how repeats of the same text are told apart.
        // Needs an open banner, as X() is read before the first step.
        std::vector<std::string> passes;
        float prev = X();
        bool movingLeft = false;
        for (int frame = 0; frame < maxFrames && Shown(); ++frame) {
            engine.Step(kBannerStep);
            const float x = X();
            if (x < prev && !movingLeft) passes.push_back(Label()->GetText());
            movingLeft = x < prev;
            prev = x;
            if (each) each(frame);
        }
        return passes;
    }
    // Frames until the banner hides.
    int FramesShown() {
        // Returns 5000 for a banner that does not hide, so the caller's comparison fails instead
        // of the test hanging.
        int frames = 0;
        while (Shown() && frames < 5000) {
            engine.Step(kBannerStep);
            ++frames;
        }
        return frames;
    }
};

TEST_F(WorldBanner, FirstMessageOpensTheBannerWindowAndScrollsItAcrossAtTheSpeed) {
    Lua("UIWorldBannerMsg.AddMsg('Welcome to the sea')");
    UIWorldBannerMsg* banner = Banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(Events(), "open:" + std::to_string(banner->GUID)); // through the window manager
    EXPECT_EQ(banner->GetSceneObject().Parent()->Name(), "BannerUI");
    ASSERT_NE(Label(), nullptr);
    EXPECT_EQ(Label()->GetText(), "Welcome to the sea");
    EXPECT_EQ(X(), 450.0f);
    EXPECT_TRUE(Scrolling());

    const float w = Label()->PreferredWidth();
    ASSERT_GT(w, 0.0f);
    // The time comes from w + 450 but the text travels w + 900, from 450 to -(w + 450), so it
    // moves faster than 80 a second. For w = 100 a pass takes 550 / 80 = 6.875 s, or 220 frames,
    // and covers 1000 points at about 4.5 a frame.
    const double duration = (w + 450.0) / 80.0;
    const double perFrame = (w + 900.0) / duration * kBannerStep; // the text's travel in one frame
    const int half = int(duration / 2 / kBannerStep);
    for (int i = 0; i < half; ++i) engine.Step(kBannerStep);
    EXPECT_NEAR(X(), 450.0 - (w + 900.0) * (half * kBannerStep / duration), perFrame + 0.01);

    // Stops one frame short of the end to show that the banner is still up, then gives it three
    // more frames to finish and hide.
    const int end = int(std::ceil(duration / kBannerStep));
    for (int i = half; i < end - 1; ++i) engine.Step(kBannerStep);
    EXPECT_TRUE(Shown()) << "the pass lasts (w + 450) / 80 seconds";
    for (int i = 0; i < 3; ++i) engine.Step(kBannerStep);
    EXPECT_NEAR(X(), -(w + 450.0f), 0.01f);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(Scrolling());
    EXPECT_NE(UIWorldBannerMsg::Shared(engine).m_BannerMsg.Get(), nullptr) << "hidden, not destroyed";
}

struct QueueCase {
    const char* name;
    int loop;
    std::vector<std::string> messages;
    int clearAtFrame; // ClearMsg after that frame; -1: never
    std::vector<std::string> passes;
    std::string lastText;
};

TEST_F(WorldBanner, QueuedMessagesPassInOrderAsOftenAsTheLoopSays) {
    // A loop of 0 or less still takes each message and sets its text, so the label ends on the
    // last one and the queue is empty. ClearMsg drops the waiting messages but not the one on
    // screen, which keeps its second pass.
    const QueueCase cases[] = {
        {"one pass each", 1, {"A", "BB", "CCC"}, -1, {"A", "BB", "CCC"}, "CCC"},
        {"three passes each", 3, {"A", "BB"}, -1, {"A", "A", "A", "BB", "BB", "BB"}, "BB"},
        {"no pass: taken and skipped", 0, {"A", "BB"}, -1, {}, "BB"},
        {"negative loop: no pass", -2, {"A"}, -1, {}, "A"},
        {"cleared during the first pass", 2, {"A", "BB", "CCC"}, 3, {"A", "A"}, "A"},
    };
    // At 2000 a pass lasts at least 450 / 2000 = 0.225 s, just over seven frames, so the clear
    // after frame 3, the fourth step, still falls inside the first pass.
    Lua("UIWorldBannerMsg.SetBannerSpeed(2000, 0)"); // short passes
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Lua("UIWorldBannerMsg.SetBannerMsgLoop(" + std::to_string(c.loop) + ")");
        for (const std::string& m : c.messages) Lua("UIWorldBannerMsg.AddMsg('" + m + "')");
        auto clear = [&](int frame) {
            if (frame == c.clearAtFrame) Lua("UIWorldBannerMsg.ClearMsg()");
        };
        EXPECT_EQ(Passes(2000, clear), c.passes);
        EXPECT_FALSE(Shown());
        EXPECT_FALSE(Scrolling());
        EXPECT_EQ(Label()->GetText(), c.lastText);
        EXPECT_EQ(Eval("#UIWorldBannerMsg.m_MsgQueue"), "0");
    }
    EXPECT_EQ(Events(), "open:1") << "one banner window for every message";
}

TEST_F(WorldBanner, MessagesAddedWhileScrollingFollowAndAHiddenBannerShowsAgain) {
    Lua("UIWorldBannerMsg.SetBannerSpeed(2000, 0); UIWorldBannerMsg.AddMsg('first')");
    auto addLater = [&](int frame) {
        // Three frames in, so 'first' is still moving and 'second' has to wait for it.
        if (frame == 2) Lua("UIWorldBannerMsg.AddMsg('second')");
    };
    EXPECT_THAT(Passes(2000, addLater), testing::ElementsAre("first", "second"));
    EXPECT_FALSE(Shown());

    Lua("UIWorldBannerMsg.AddMsg('again')");
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(Scrolling());
    EXPECT_THAT(Passes(), testing::ElementsAre("again"));
    EXPECT_EQ(Events(), "open:1");
}

TEST_F(WorldBanner, ASpeedChangeAppliesToLaterMessagesAndItsDurationIsIgnored) {
    Lua("UIWorldBannerMsg.AddMsg('pace')");
    // If the new speed reached the message on screen, both counts would be about equal, and if the
    // 5 were used as a duration, the second would not be half of the first.
    Lua("UIWorldBannerMsg.SetBannerSpeed(160, 5)"); // the message on screen keeps its pace
    const int atDefault = FramesShown();
    Lua("UIWorldBannerMsg.AddMsg('pace')");
    const int atDouble = FramesShown();
    // Each count includes the frame waited after the pass and one of rounding.
    EXPECT_NEAR(atDouble, atDefault / 2.0, 2.0);
    EXPECT_EQ(Eval("UIWorldBannerMsg.m_speed == 160"), "true");
}

TEST_F(WorldBanner, ASpeedThatWouldStopThePassIsRefused) {
    // 0/0 is NaN, which a plain test for 0 or below lets through, and an infinite speed would make
    // the duration zero.
    for (const char* speed : {"0", "-80", "0/0", "math.huge"}) {
        SCOPED_TRACE(speed);
        // Cleared so that each value has to cause its own warning.
        log.Clear();
        Lua(std::string("UIWorldBannerMsg.SetBannerSpeed(") + speed + ", 1)");
        EXPECT_EQ(Eval("UIWorldBannerMsg.m_speed == 80"), "true");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "must be a number above 0"));
    }
    Lua("UIWorldBannerMsg.AddMsg('still moves')");
    EXPECT_EQ(Passes().size(), 1u);
}

// The banner's task goes when its window is taken away in the middle of a pass; the next message must still
// scroll instead of waiting in the queue for good.
TEST_F(WorldBanner, ABannerTakenAwayMidPassStillShowsTheNextMessage) {
    // newWindow tells whether the next message needs a fresh window or finds the old one merely
    // hidden.
    struct Case {
        const char* name;
        std::function<void(UIWorldBannerMsg&)> takeAway;
        bool newWindow;
    };
    const Case cases[] = {
        {"window closed", [this](UIWorldBannerMsg& b) { Windows().Close(b.GUID); }, true},
        {"window destroyed", [this](UIWorldBannerMsg& b) { engine.Destroy(&b.GetSceneObject()); }, true},
        {"object hidden from outside", [](UIWorldBannerMsg& b) { b.GetSceneObject().SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lua("UIWorldBannerMsg.AddMsg('interrupted'); UIWorldBannerMsg.AddMsg('queued')");
        // Five frames are about 0.16 s of a pass that takes over 5 s at the default speed, so
        // 'queued' is still waiting.
        for (int i = 0; i < 5; ++i) engine.Step(kBannerStep);
        ASSERT_TRUE(Shown());
        // The reference can be asked whether its object is alive after the window has been
        // destroyed, which a plain pointer could not.
        Ref<UIWorldBannerMsg> before(Banner());
        c.takeAway(*before);
        engine.Step(kBannerStep);
        EXPECT_EQ(before.Alive(), !c.newWindow);
        // The flag must drop in all three cases. Left set, it would make the next AddMsg queue its
        // message behind a task that no longer runs.
        EXPECT_FALSE(Scrolling());

        Lua("UIWorldBannerMsg.AddMsg('next')");
        ASSERT_TRUE(Shown());
        EXPECT_TRUE(Scrolling());
        EXPECT_EQ(Banner() != before.Get(), c.newWindow);
        // A new window starts a new queue; the hidden one goes on with what was waiting.
        const std::vector<std::string> expected =
            c.newWindow ? std::vector<std::string>{"next"} : std::vector<std::string>{"queued", "next"};
        // The message that was cut off is not shown again, not even by the banner that kept its
        // queue.
        EXPECT_EQ(Passes(), expected);
        EXPECT_FALSE(Shown());
    }
}

TEST_F(WorldBanner, ScrollingOnlyStartsTheTaskWhenThereIsABannerNotScrollingYet) {
    Lua("UIWorldBannerMsg.Scrolling()"); // no banner yet
    EXPECT_EQ(Banner(), nullptr);
    Lua("UIWorldBannerMsg.SetBannerSpeed(2000, 0); UIWorldBannerMsg.AddMsg('one'); UIWorldBannerMsg.AddMsg('two')");
    Lua("UIWorldBannerMsg.Scrolling()"); // a second task would take 'two' at once
    EXPECT_EQ(Label()->GetText(), "one");
    EXPECT_THAT(Passes(), testing::ElementsAre("one", "two"));
}

// A package's own banner window, which replaces the shell's.
class WorldBannerPackage : public WorldBanner {
protected:
    // Empty on purpose: booting here would come before the test has registered its template.
    void SetUp() override {}
    void BootWith(const std::string& templateJson) {
        WindowBundle("UI/UIWorldBannerMsg", templateJson);
        Boot();
    }
};

TEST_F(WorldBannerPackage, APackageBannerTemplateIsUsedInsteadOfTheShells) {
    // The layer, font size and label height of 7 are set here so that the checks below can
    // recognise this template. The shell's banner sits under BannerUI instead.
    BootWith(R"({ "name": "UIWorldBannerMsg", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1] } },
        { "type": "UIWorldBannerMsg", "fields": { "UIType": 4 } } ],
      "children": [ { "name": "MainPanel", "components": [ { "type": "RectTransform" } ], "children": [
        { "name": "Mask", "components": [ { "type": "RectTransform" }, { "type": "RectMask" } ], "children": [
          { "name": "Txt_Msg", "components": [
            { "type": "RectTransform", "fields": { "anchoredPosition3D": [0, 7, 0] } },
            { "type": "Text", "fields": { "fontSize": 20, "horizontalOverflow": 1 } } ] } ] } ] } ] })");
    Lua("UIWorldBannerMsg.SetBannerSpeed(2000, 0); UIWorldBannerMsg.AddMsg('own')");
    ASSERT_NE(Label(), nullptr);
    EXPECT_EQ(Label()->FontSize(), 20);
    EXPECT_EQ(Banner()->GetSceneObject().Parent()->Name(), "LoadingUI") << "the template's own layer";
    EXPECT_EQ(Label()->GetTransform().LocalPosition().y, 7.0f) << "a pass keeps the label's height";
    EXPECT_THAT(Passes(), testing::ElementsAre("own"));
}

TEST_F(WorldBannerPackage, AWindowWithoutTheBannerComponentIsRefusedAndClosed) {
    BootWith(WindowJson("UIWorldBannerMsg", ""));
    // The error reaches the calling script. The window has been opened by then, so it must also be
    // closed again, which the checks after the next frame confirm.
    EXPECT_THAT(ErrorOf("UIWorldBannerMsg.AddMsg('lost')"), testing::HasSubstr("has no UIWorldBannerMsg"));
    engine.Step(kBannerStep);
    EXPECT_EQ(Banner(), nullptr);
    EXPECT_EQ(Windows().GetUIByName("UIWorldBannerMsg"), nullptr);
}

} // namespace
