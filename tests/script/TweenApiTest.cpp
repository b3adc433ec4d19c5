// The tween service from real Lua: the shell's uses (a message box's pop, a toast's rise, a colour flash),
// settings by name and number, sequences, control, and script callbacks that raise.
#include "script/binding/TweenApi.h"

#include "BindingTestFixture.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "script/binding/EngineApi.h"
#include "script/binding/UiApi.h"

namespace lumbera::script::test {
namespace {

// What a shell helper that counts a number up in a label does: an integer tween owned by the label.
struct CounterApi {};
// The setter runs on later frames, when the label may be gone, so it holds a Ref and checks it
// instead of keeping the reference. The same Ref is passed as the tween's owner, which is what
// lets Tween.KillByTarget(label) find the tween.
TweenHandle CountIn(Engine& engine, Text& label, int from, int to, float seconds) {
    Ref<Text> ref(&label);
    return engine.Singleton<TweenService>().Int(
        from, to, seconds,
        [ref](int v) {
            if (Text* t = ref.Get()) t->SetText(std::to_string(v));
        },
        ref);
}

class TweenApiTest : public BindingTest {
protected:
    void SetUp() override {
        Open([](lua_State* L) {
            RegisterEngineApi(L);
            RegisterUiApi(L);
            RegisterTweenApi(L);
            Class<CounterApi>(L, "Counter").Static<&CountIn>("CountIn");
        });
        // Errors raised inside callbacks do not come back through Run, since the callbacks run
        // during engine.Step. They are collected here for the test to inspect.
        engine.SetUncaughtErrorHandler([this](const std::string& m) { uncaught.push_back(m); });
        // Tween times and eased values are sums and products of fractions, so scripts compare them
        // with a tolerance.
        Run("function near(a, b) return math.abs(a - b) < 1e-4 end");
    }
    // The step size matters as well as the total: callbacks run once a step at the earliest, so a
    // value that peaks between two steps is not seen.
    void Frames(int count, double dt) {
        for (int i = 0; i < count; ++i) engine.Step(dt);
    }
    std::vector<std::string> uncaught;
};

TEST_F(TweenApiTest, AMessageBoxPopsAndAToastRises) {
    // The closing tween is created inside the completion callback of the opening one, so it starts
    // at about 0.3 s. The toast runs beside both for its full 2 s and changes y alone, from -20 to
    // 100.
    Run(R"lua(
        box = SceneObject.New("MainPanel").transform
        box.localScale = Vector3.zero
        peak = 0
        Tween.Scale(box, 1, 0.3):SetEase("OutBack")
            :OnUpdate(function() peak = math.max(peak, box.localScale.x) end)
            :OnComplete(function()
                opened = Time.time
                Tween.Scale(box, Vector3.zero, 0.3):SetEase(Ease.InBack):OnComplete(function() closed = Time.time end)
            end)
        toast = SceneObject.New("Toast").transform
        toast.localPosition = Vector3.New(5, -20, 7)
        Tween.LocalMoveY(toast, 100, 2):OnComplete(function() toastClosed = Time.time end)
    )lua");
    // 6 * 0.05 = 0.3 s, the whole opening. OutBack overshoots its target, so the peak passes 1.05
    // before the scale settles on exactly 1.
    Frames(6, 0.05);
    Run("assert(peak > 1.05 and box.localScale == Vector3.one and near(opened, 0.3), tostring(peak))");
    // Another 0.3 s covers the closing tween, which ends at 0.6 s.
    Frames(6, 0.05);
    Run("assert(box.localScale == Vector3.zero and near(closed, 0.6), tostring(closed))");
    // 6 + 6 + 27 = 39 frames make 1.95 s, one frame short of the toast's end.
    Frames(27, 0.05);
    Run("assert(toastClosed == nil and toast.localPosition.y < 100)");
    // The 40th frame reaches 2 s and completes the toast.
    engine.Step(0.05);
    Run(R"lua(
        assert(near(toastClosed, 2), tostring(toastClosed))
        assert(toast.localPosition == Vector3.New(5, 100, 7), tostring(toast.localPosition))
    )lua");
}

TEST_F(TweenApiTest, WidgetsFadeFillAndChangeColour) {
    SceneObject* o = engine.CreateObject("Widget");
    SetGlobal("image", o->AddComponent<Image>());
    SetGlobal("group", o->AddComponent<CanvasGroup>());
    SetGlobal("label", engine.CreateObject("Label")->AddComponent<Image>());
    // The image carries two tweens at once, one for its fill and one for its alpha, and neither
    // may disturb the other. The ease is set to linear just where a halfway value is checked
    // below.
    Run(R"lua(
        Tween.Fill(image, 0.25, 1)
        Tween.Fade(group, 0, 1)
        Tween.Fade(image, 0.5, 1)
        Tween.Color(label, Color.New(1, 0, 0), 1):SetEase(Ease.Linear)
        Tween.Float(10, 20, 1, function(v) counted = v end):SetEase("Linear"):SetSnapping()
    )lua");
    // Halfway through, green has gone from 1 to 0.5 while red stays at 1, and the float is at 10 +
    // 10 * 0.5 = 15.
    engine.Step(0.5);
    Run(R"lua(
        assert(near(label.color.g, 0.5) and label.color.r == 1, tostring(label.color))
        assert(counted == 15, counted)
    )lua");
    // At the full second the end values must be exact, so they are compared without a tolerance.
    // Fading the image changed its alpha and left the rest of its colour white.
    engine.Step(0.5);
    Run(R"lua(
        assert(image.fillAmount == 0.25 and group.alpha == 0)
        assert(image.color == Color.New(1, 1, 1, 0.5), tostring(image.color))
        assert(label.color == Color.New(1, 0, 0, 1))
        assert(counted == 20)
    )lua");
}

TEST_F(TweenApiTest, AShellMemberReturnsItsTweenToTheScript) {
    SetGlobal("label", engine.CreateObject("Score")->AddComponent<Text>());
    // The second counter is killed before the first frame. It must neither write to the label nor
    // be counted by KillByTarget later.
    Run(R"lua(
        counting = Counter.CountIn(label, 0, 1000, 1):SetEase("Linear")
        stopped = Counter.CountIn(label, 0, 1000, 1)
        stopped:Kill()
    )lua");
    // A quarter of a linear second from 0 to 1000 gives 250.
    engine.Step(0.25);
    Run(R"lua(
        assert(label.text == "250" and counting:IsPlaying(), label.text)
        assert(Tween.KillByTarget(label) == 1 and not counting:IsActive())
    )lua");
    // A killed tween stays where it was: the text would read 500 by now if the counter were still
    // running.
    engine.Step(0.25);
    Run("assert(label.text == '250', label.text)");
}

TEST_F(TweenApiTest, SettingsTakeNamesOrNumbersAndRefuseOthers) {
    // The two tweens differ in nothing but how the ease and loop type are given, so they must
    // produce equal values. Two handles compare equal when they stand for the same tween, not when
    // their settings match.
    Run(R"lua(
        local byName = Tween.Float(0, 1, 1, function(v) a = v end):SetEase("InCubic"):SetLoops(2, "Yoyo")
        local byNumber = Tween.Float(0, 1, 1, function(v) b = v end):SetEase(Ease.InCubic):SetLoops(2, LoopType.Yoyo)
        assert(Ease.OutBack ~= Ease.InBack and LoopType.Restart ~= LoopType.Yoyo)
        assert(byName ~= byNumber and byName == byName)
    )lua");
    // 3 * 0.5 = 1.5 s is halfway through the second loop, where InCubic gives 0.5 * 0.5 * 0.5 =
    // 0.125.
    Frames(3, 0.5);
    Run("assert(a == b and near(a, 0.125), a)");
    // The texts are compared in full, including the chunk name and line "test:1:", so each snippet
    // is kept on one line. In the last one the first Append succeeds and the second sequence is
    // refused the same tween.
    const std::pair<const char*, const char*> cases[] = {
        {"Tween.Float(0, 1, 1):SetEase('Bouncy')",
         "test:1: Tween:SetEase: 'Bouncy' is not an ease (see the Ease table)"},
        {"Tween.Float(0, 1, 1):SetEase(99)", "test:1: Tween:SetEase: 99 is not an ease"},
        {"Tween.Float(0, 1, 1):SetLoops(2, 'PingPong')",
         "test:1: Tween:SetLoops: 'PingPong' is not a loop type (Restart or Yoyo)"},
        {"Tween.Float(0, 1, 1):SetLoops(2, 7)", "test:1: Tween:SetLoops: 7 is not a loop type"},
        {"Tween.Scale(nil, 1, 1)", "test:1: Tween.Scale: no overload takes (nil, number, number)"},
        {"local s = Tween.Sequence(); local t = Tween.Float(0, 1, 1); s:Append(t); Tween.Sequence():Append(t)",
         "test:1: Tween:Append: Tween 'FromTo' is already in a sequence"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(ErrorOf(code), expected) << code;
}

TEST_F(TweenApiTest, SequencesAndControl) {
    // The sequence lasts 1 s: a 0.5 s move, a callback at its end, then a 0.5 s interval with the
    // scale joined to it. The quarter callback is inserted at 0.25 s although it is added after
    // the others.
    Run(R"lua(
        calls = {}
        local function note(what) return function() calls[#calls + 1] = what end end
        flashing = 1
        panel = SceneObject.New("Panel")
        local t = panel.transform
        seq = Tween.Sequence()
            :Append(Tween.LocalMoveX(t, 10, 0.5):OnComplete(note("moved")))
            :AppendCallback(note("call"))
            :AppendInterval(0.5)
            :Join(Tween.Scale(t, 2, 0.5))
            :InsertCallback(0.25, note("quarter"))
            :OnComplete(function() flashing = flashing - 1 end)
        assert(seq:IsPlaying() and seq:IsActive())
        endless = Tween.Rotate(t, Vector3.New(0, 0, 90), 1):SetLoops(-1)
        pausable = Tween.Float(0, 1, 1, function(v) p = v end):SetEase(Ease.Linear)
        owned = Tween.Float(0, 1, 5, function(v) o = v end, panel)
    )lua");
    // One step crosses all three callbacks. They must still run in timeline order: 0.25 s first,
    // then the two at 0.5 s in the order they were added.
    engine.Step(0.5);
    Run(R"lua(
        assert(table.concat(calls, ",") == "quarter,moved,call", table.concat(calls, ","))
        pausable:Pause()
        assert(not pausable:IsPlaying() and pausable:IsActive())
    )lua");
    // The pause holds p at 0.5 while the sequence moves on to 0.75 s.
    engine.Step(0.25);
    Run("assert(p == 0.5) pausable:Play()");
    // The resumed tween goes on from 0.5 to 0.75 without catching up the paused time, while the
    // sequence reaches 1 s and ends.
    engine.Step(0.25);
    // A target matches by the exact object: killing by the panel finds the float it owns, and
    // killing by its transform finds the endless rotation. Kill(true) first jumps to the end
    // value, so p becomes 1. Calls on the ended handle afterwards do nothing and raise nothing.
    Run(R"lua(
        assert(p == 0.75 and flashing == 0 and not seq:IsActive())
        assert(panel.transform.localScale == Vector3.New(2, 2, 2))
        assert(Tween.KillByTarget(panel) == 1 and not owned:IsActive())
        assert(Tween.KillByTarget(panel.transform) == 1)
        assert(Tween.KillByTarget(nil) == 0)
        pausable:Kill(true)
        assert(p == 1 and not pausable:IsActive())
        pausable:Kill() pausable:Pause() pausable:SetEase("OutBack")
        assert(not endless:IsActive())
    )lua");
}

// A raising callback is reported with the tween's name and target; the tween and the others go on. A tween
// of a destroyed object ends without calling its callbacks.
TEST_F(TweenApiTest, ScriptCallbacksThatRaiseAreReportedAndDeadTargetsEndSilently) {
    SetGlobal("image", engine.CreateObject("Flash")->AddComponent<Image>());
    Run(R"lua(
        Tween.Fade(image, 0, 0.5):SetName("HitFlash"):OnComplete(function() error("boom") end)
        Tween.Float(0, 1, 0.5, function(v) if v > 0.4 then error("bad value") end end)
            :OnComplete(function() floatDone = true end)
        Tween.Float(0, 1, 0.5):OnComplete(function() otherDone = true end)
        doomed = SceneObject.New("Doomed")
        Tween.Scale(doomed.transform, 3, 0.5):OnUpdate(function() scaled = true end):OnComplete(function() doomedDone = true end)
        SceneObject.Destroy(doomed)
    )lua");
    // The float's setter raises on both frames, since its value is above 0.4 already at the
    // halfway step, and the fade's completion raises on the second: three reports.
    Frames(2, 0.25);
    // This must stop the test on a mismatch, because the loop below indexes the three expected
    // texts by the number of reports.
    ASSERT_EQ(uncaught.size(), 3u);
    const char* const expected[] = {
        "Tween 'FromTo': the setter failed: test:3: bad value",
        "Tween 'HitFlash' of 'Flash' (Image): the completion callback failed: test:2: boom",
        "Tween 'FromTo': the setter failed: test:3: bad value",
    };
    // The start alone is compared, which leaves room for more text after the message.
    for (size_t i = 0; i < uncaught.size(); ++i) EXPECT_THAT(uncaught[i], ::testing::StartsWith(expected[i]));
    // The raising setter did not keep its tween from completing. The doomed object's tween still
    // updated after Destroy was called, but its completion was not called.
    Run(R"lua(
        assert(floatDone and otherDone and image.color.a == 0)
        assert(scaled and not doomedDone)
    )lua");
}

} // namespace
} // namespace lumbera::script::test
