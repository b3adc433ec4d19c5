// The widgets' script API, driven from real Lua against a real engine.
#include "script/binding/UiApi.h"

#include "BindingTestFixture.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiComponents.h"
#include "script/binding/EngineApi.h"

namespace lumbera::script::test {
namespace {

// Checks the script side of buttons, toggles, sliders and scroll views, above all how Lua
// functions behave as event listeners. SetUp opens the bindings, publishes a button and defines
// note, which appends to a global trace table. Listeners call note, the test then acts on the
// widget from C++ or Lua, and Trace returns the entries joined by commas, so one string shows
// which listeners ran and in what order. Trace needs an open Lua state.
class WidgetApiTest : public BindingTest {
protected:
    void SetUp() override {
        RegisterUiComponents(engine.ComponentTypes());
        Open([](lua_State* L) {
            RegisterEngineApi(L);
            RegisterUiApi(L);
        });
        button = engine.CreateObject("Ok")->AddComponent<Button>();
        SetGlobal("button", button);
        // Entries go through tostring because table.concat refuses booleans. The function looks
        // trace up on each call, so a script can start afresh by assigning a new table.
        Run("trace = {} function note(s) trace[#trace + 1] = tostring(s) end");
    }
    std::string Trace() { return Eval("table.concat(trace, ',')"); }

    Button* button = nullptr;
};

// Listeners are removed by the same function; a listener that raises is reported and the others still run.
TEST_F(WidgetApiTest, ButtonClickListenersAreAddedAndRemovedByFunction) {
    Run(R"lua(
        a = function() note("a") end
        b = function() note("b") end
        button.onClick:AddListener(a)
        button.onClick:AddListener(function() error("boom") end)
        button.onClick:AddListener(b)
        assert(button.onClick.listenerCount == 3)
    )lua");
    // The listener in the middle raises. The error goes to the log and b still runs after it.
    button->Press();
    EXPECT_EQ(Trace(), "a,b");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
    // Removal goes by function identity, so a new function with an empty body matches nothing. The
    // raising listener and b are left, and Invoke adds one more "b". After RemoveAllListeners the
    // second Invoke adds nothing.
    Run(R"lua(
        button.onClick:RemoveListener(a)
        button.onClick:RemoveListener(function() end) -- another function: nothing
        assert(button.onClick.listenerCount == 2)
        button.onClick:Invoke()
        button.onClick:RemoveAllListeners()
        button.onClick:Invoke()
        button.onClick:AddListener(a)
        button.interactable = false
        assert(not button.interactable and not button:IsInteractable())
    )lua");
    // The listener a is attached again, but a button that is not interactable ignores the press,
    // so the trace does not grow.
    button->Press();
    EXPECT_EQ(Trace(), "a,b,b");
}

TEST_F(WidgetApiTest, AListenerThatDestroysItsButtonAndAClosedStateAreSafe) {
    // The script keeps the event object itself, to use it after its button is gone.
    Run(R"lua(
        button.onClick:AddListener(function() note("gone") SceneObject.Destroy(button.gameObject) end)
        button.onClick:AddListener(function() note("after") end)
        keep = button.onClick
    )lua");
    // The plain pointer must not be used once the button is destroyed; the Ref can still be asked.
    Ref<Button> ref(button);
    engine.Step(0.016);
    // The first listener destroys the button while its event is being raised. The second must
    // still run.
    button->Press();
    engine.Step(0.016);
    EXPECT_FALSE(ref.Alive());
    EXPECT_EQ(Trace(), "gone,after");
    // An event whose button is gone acts as an empty one: invoking or adding raises no error and
    // the count stays 0.
    Run("keep:Invoke() keep:AddListener(print) assert(keep.listenerCount == 0)");

    auto* other = engine.CreateObject("Other")->AddComponent<Button>();
    SetGlobal("other", other);
    Run("other.onClick:AddListener(function() note('closed') end)");
    // Closing the state leaves the listener registered on the C++ side, as the count of 1 shows.
    // The press must then return without entering the closed Lua state.
    state->Close();
    other->Press();
    EXPECT_EQ(other->OnClick().ListenerCount(), 1u);
}

TEST_F(WidgetApiTest, ToggleGroupSliderAndScrollViewMembers) {
    SceneObject* holder = engine.CreateObject("Holder");
    auto* group = holder->AddComponent<ToggleGroup>();
    auto* a = engine.CreateObject("A", holder)->AddComponent<Toggle>();
    auto* b = engine.CreateObject("B", holder)->AddComponent<Toggle>();
    // Toggles start on. Turning b off first leaves a as the one that is on when both join the
    // group.
    b->SetIsOnWithoutNotify(false);
    SetGlobal("group", group);
    SetGlobal("a", a);
    SetGlobal("b", b);
    auto* slider = engine.CreateObject("Slider")->AddComponent<Slider>();
    SetGlobal("slider", slider);
    // Turning b on makes the group turn a off, with b's event first. SetAllTogglesOff then reports
    // b alone, as a is off already. The slider limits 20 to its maximum of 10 and rounds 3.4 to 3,
    // which is 0.3 of the range.
    Run(R"lua(
        a.onValueChanged:AddListener(function(on) note("a " .. tostring(on)) end)
        b.onValueChanged:AddListener(function(on) note("b " .. tostring(on)) end)
        a.group = group
        b.group = group
        assert(a.group == group and group:AnyTogglesOn())
        b.isOn = true
        group.allowSwitchOff = true
        group:SetAllTogglesOff()
        b:SetIsOnWithoutNotify(true)

        slider.onValueChanged:AddListener(function(v) note("slider " .. v) end)
        slider.maxValue = 10
        slider.wholeNumbers = true
        slider.direction = 2
        assert(slider.direction == 2)
        slider.value = 20
        slider.value = 3.4
        assert(math.abs(slider.normalizedValue - 0.3) < 1e-6 and slider.minValue == 0 and slider.maxValue == 10)
    )lua");
    EXPECT_EQ(Trace(), "b true,a false,b false,slider 10,slider 3");
    // The last change to b was made without notifying, so it shows in the state but not in the
    // trace.
    EXPECT_TRUE(b->IsOn());

    auto* view = engine.CreateObject("Scroll")->AddComponent<RectTransform>();
    view->SetSizeDelta({200, 200});
    auto* scroll = view->GetSceneObject().AddComponent<ScrollRect>();
    auto* content = engine.CreateObject("Content", &view->GetSceneObject())->AddComponent<RectTransform>();
    // Both anchors and the pivot sit at the top centre, so an anchored y of 0 shows the top of the
    // content and larger values scroll down.
    content->SetAnchorMin({0.5f, 1});
    content->SetAnchorMax({0.5f, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({200, 1000});
    SetGlobal("scroll", scroll);
    SetGlobal("content", content);
    engine.Step(0.016);
    // Position 1 is the top and 0 the bottom. The content can move by its height less the view's,
    // 1000 - 200 = 800, which is the expected y. Without a viewport of its own the scroll view
    // uses its own transform.
    Run(R"lua(
        trace = {}
        scroll.content = content
        assert(scroll.content == content and scroll.viewport == scroll.transform)
        assert(scroll.vertical and scroll.inertia)
        scroll.horizontal = false
        assert(scroll.movementType == 1)
        scroll.movementType = 2
        scroll.onValueChanged:AddListener(function(p) note(p.y) end)
        assert(scroll.verticalNormalizedPosition == 1)
        scroll.verticalNormalizedPosition = 0
        assert(content.anchoredPosition.y == 800)
        scroll.velocity = Vector2.New(0, 100)
        scroll:StopMovement()
        assert(scroll.velocity.y == 0)
    )lua");
    // The velocity was cleared before this step, so the content does not drift and the trace holds
    // a single change, to 0.
    engine.Step(0.016);
    EXPECT_EQ(Trace(), "0");
    EXPECT_EQ(scroll->GetMovementType(), ScrollRect::MovementType::Clamped);
    EXPECT_EQ(slider->GetDirection(), Slider::Direction::BottomToTop);
}

} // namespace
} // namespace lumbera::script::test
