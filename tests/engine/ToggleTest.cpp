/*
 * Checks how Toggle reports its state changes, alone and as a member of a ToggleGroup. MakeToggle
 * ties each toggle to the shared trace, clicks or setters then drive it, and the tests compare the
 * exact order of the reports. The trace is cleared between steps so that one step's reports can't
 * hide in the next.
 */
#include "engine/ui/Toggle.h"
#include "UiWidgetFixture.h"
#include "engine/ui/ToggleGroup.h"

#include <string>
#include <vector>

namespace lumbera::test {
namespace {

class ToggleTest : public UiWidgetFixture {
protected:
    // The state is set silently and before the listener is added, so a toggle that starts on
    // leaves the trace empty.
    Toggle* MakeToggle(const std::string& name, bool on) {
        auto* t = MakeRect(name, {40, 40}, {100, 100})->GetSceneObject().AddComponent<Toggle>();
        t->SetIsOnWithoutNotify(on);
        t->OnValueChanged().AddListener([this, name](bool v) { trace.push_back(name + (v ? " on" : " off")); });
        return t;
    }
    void Click(Toggle* t) {
        // The handler is called directly, without a hit test, so toggles sharing one rect don't
        // compete for the click.
        PointerEventData e = At({100, 100});
        t->OnPointerClick(e);
    }

    std::vector<std::string> trace;
};

TEST_F(ToggleTest, AClickFlipsItAndEveryChangeIsReported) {
    Toggle* t = MakeToggle("A", false);
    Click(t);
    Click(t);
    t->SetIsOn(false); // no change
    t->SetIsOnWithoutNotify(true);
    t->SetInteractable(false);
    Click(t);
    EXPECT_TRUE(t->IsOn());
    EXPECT_EQ(trace, (std::vector<std::string>{"A on", "A off"}));
}

TEST_F(ToggleTest, AGroupKeepsOneOnAndReportsEachChange) {
    auto* group = canvasObject->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("A", true);
    Toggle* b = MakeToggle("B", false);
    Toggle* c = MakeToggle("C", false);
    // A is the only one on as they join, so the group has nothing to turn off.
    for (Toggle* t : {a, b, c}) t->SetGroup(group);
    EXPECT_TRUE(trace.empty());

    Click(b);
    EXPECT_EQ(trace, (std::vector<std::string>{"B on", "A off"}));
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{b}));
    trace.clear();

    // Without switching off allowed, the one that is on stays on.
    Click(b);
    b->SetIsOn(false);
    EXPECT_TRUE(b->IsOn());
    EXPECT_TRUE(trace.empty());

    group->SetAllowSwitchOff(true);
    Click(b);
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(trace, (std::vector<std::string>{"B off"}));
    trace.clear();

    // A toggle that is on joining the group turns the others off; a disabled one leaves it.
    c->SetIsOn(true);
    trace.clear();
    Toggle* d = MakeToggle("D", true);
    d->SetGroup(group);
    EXPECT_EQ(trace, (std::vector<std::string>{"C off"}));
    trace.clear();
    // D is still on when it leaves the group, so turning A on must not add "D off".
    d->SetEnabled(false);
    a->SetIsOn(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"A on"}));
    EXPECT_EQ(group->Toggles(), (std::vector<Toggle*>{a, b, c}));
}

// A listener may destroy other toggles of its group while the group turns them off.
TEST_F(ToggleTest, AListenerDestroyingToggleOfTheGroupIsSafe) {
    auto* group = canvasObject->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("A", true);
    Toggle* b = MakeToggle("B", false);
    Toggle* c = MakeToggle("C", false);
    for (Toggle* t : {a, b, c}) t->SetGroup(group);
    // Runs inside b's click, while the group is turning A off. From then on c dangles and must not
    // be read.
    a->OnValueChanged().AddListener([&](bool) { engine.DestroyImmediate(&c->GetSceneObject()); });
    Click(b);
    EXPECT_EQ(group->Toggles(), (std::vector<Toggle*>{a, b}));
    EXPECT_TRUE(b->IsOn());
    EXPECT_FALSE(a->IsOn());
}

} // namespace
} // namespace lumbera::test
