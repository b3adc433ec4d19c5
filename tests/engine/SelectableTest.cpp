/*
 * Calls a button's pointer handlers directly and checks the selection state, the tint on its image
 * and the clicks its listeners hear. The fixture builds one button over one image and gives it a
 * fade time of zero, so a new state shows its tint without a frame being stepped. The tests of
 * groups and of fading step the engine by hand, because there the result depends on a frame or on
 * elapsed time. The last test frees the button while its own click event is still calling
 * listeners.
 */
#include "UiWidgetFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <string>
#include <vector>

namespace lumbera::test {
namespace {

// Compares channel by channel, so a failure names the step and the index of the channel that is
// off.
void ExpectColor(const glm::vec4& actual, const glm::vec4& expected, const std::string& what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << what << " [" << i << "]";
}

class SelectableTest : public UiWidgetFixture {
protected:
    SelectableTest() {
        RectTransform* rect = MakeRect("Ok", {100, 40}, {360, 640});
        image = rect->GetSceneObject().AddComponent<Image>();
        // A colour other than white lets the tests tell the graphic's own colour, its tint and
        // their product apart.
        image->SetColor({1, 0.5f, 0.5f, 1});
        button = rect->GetSceneObject().AddComponent<Button>();
        // Four different tints, so the tint by itself shows which state was applied.
        ColorBlock colors;
        colors.normalColor = {1, 1, 1, 1};
        colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
        colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
        colors.disabledColor = {0.4f, 0.4f, 0.4f, 0.5f};
        colors.colorMultiplier = 1;
        // With no fade the table of steps below can check the tint straight after each call,
        // without stepping the engine.
        colors.fadeDuration = 0;
        button->SetColors(colors);
        button->SetTargetGraphic(image);
        button->OnClick().AddListener([this] { ++clicks; });
    }

    Image* image = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

// The pointer and the interactable flags move the state; the tint goes on the state tint, so the graphic keeps
// its own colour.
TEST_F(SelectableTest, PointerAndInteractableDriveTheStateAndItsTint) {
    using S = Selectable::SelectionState;
    PointerEventData e = At({360, 640});
    // The steps run in order on one button, each starting from the state the last one left, so
    // they can't be reordered freely. A press is remembered while the pointer is outside: leaving
    // shows Normal, and coming back shows Pressed without a second down. The down sent while
    // disabled must leave no trace, or the button would come back as Pressed and not Highlighted.
    struct Step {
        const char* what;
        std::function<void()> act;
        S state;
        glm::vec4 tint;
    } steps[] = {
        {"start", [] {}, S::Normal, {1, 1, 1, 1}},
        {"enter", [&] { button->OnPointerEnter(e); }, S::Highlighted, {0.9f, 0.9f, 0.9f, 1}},
        {"down", [&] { button->OnPointerDown(e); }, S::Pressed, {0.5f, 0.5f, 0.5f, 1}},
        {"exit while down", [&] { button->OnPointerExit(e); }, S::Normal, {1, 1, 1, 1}},
        {"back in", [&] { button->OnPointerEnter(e); }, S::Pressed, {0.5f, 0.5f, 0.5f, 1}},
        {"up", [&] { button->OnPointerUp(e); }, S::Highlighted, {0.9f, 0.9f, 0.9f, 1}},
        {"not interactable", [&] { button->SetInteractable(false); }, S::Disabled, {0.4f, 0.4f, 0.4f, 0.5f}},
        {"down ignored", [&] { button->OnPointerDown(e); }, S::Disabled, {0.4f, 0.4f, 0.4f, 0.5f}},
        {"interactable", [&] { button->SetInteractable(true); }, S::Highlighted, {0.9f, 0.9f, 0.9f, 1}},
        {"exit", [&] { button->OnPointerExit(e); }, S::Normal, {1, 1, 1, 1}},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(button->CurrentState(), s.state) << s.what;
        ExpectColor(image->StateTint(), s.tint, s.what);
        ExpectColor(image->Color(), {1, 0.5f, 0.5f, 1}, s.what);
        // The drawn colour is the product of the two: the disabled step gives (1, 0.5, 0.5, 1) x
        // (0.4, 0.4, 0.4, 0.5) = (0.4, 0.2, 0.2, 0.5).
        ExpectColor(image->DrawColor(), glm::vec4(1, 0.5f, 0.5f, 1) * s.tint, s.what);
    }
}

TEST_F(SelectableTest, AGroupAboveThatIsNotInteractableDisablesAndBlocksClicks) {
    auto* group = canvasObject->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    engine.Step(0.016);
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(button->CurrentState(), Selectable::SelectionState::Disabled);
    PointerEventData e = At({360, 640});
    // The click goes straight to the handler, so it is the button itself that has to refuse it.
    button->OnPointerClick(e);
    EXPECT_EQ(clicks, 0);

    // A group that ignores its parents shields the button from the one above.
    auto* inner = button->GetSceneObject().AddComponent<CanvasGroup>();
    inner->SetIgnoreParentGroups(true);
    engine.Step(0.016);
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_EQ(button->CurrentState(), Selectable::SelectionState::Normal);
    button->OnPointerClick(e);
    EXPECT_EQ(clicks, 1);
}

// A fade runs on unscaled time, so a paused game still fades; a new state mid-fade starts from where it is.
TEST_F(SelectableTest, TheTintFadesOverFadeDurationOnUnscaledTime) {
    ColorBlock colors = button->Colors();
    colors.fadeDuration = 0.2f;
    button->SetColors(colors);
    // A fade on scaled time would stand still at 1 here.
    engine.SetTimeScale(0);
    PointerEventData e = At({360, 640});
    button->OnPointerDown(e);
    button->OnPointerEnter(e);
    ExpectColor(image->StateTint(), {1, 1, 1, 1}, "at once");
    // Half of the 0.2 s fade from 1 to the pressed 0.5: 1 - 0.5 x 0.5 = 0.75.
    engine.Step(0.1);
    ExpectColor(image->StateTint(), {0.75f, 0.75f, 0.75f, 1}, "halfway");
    button->OnPointerExit(e); // towards normal from 0.75
    // The way back takes the full 0.2 s again, so half of it covers half of the remaining 0.25:
    // 0.75 + 0.125 = 0.875.
    engine.Step(0.1);
    ExpectColor(image->StateTint(), {0.875f, 0.875f, 0.875f, 1}, "halfway back");
    engine.Step(0.1);
    ExpectColor(image->StateTint(), {1, 1, 1, 1}, "done");
    engine.Step(0.1);
    ExpectColor(image->StateTint(), {1, 1, 1, 1}, "stays");
}

TEST_F(SelectableTest, ATransitionOfNoneLeavesTheGraphicAlone) {
    button->SetTransition(Selectable::Transition::None);
    PointerEventData e = At({360, 640});
    button->OnPointerEnter(e);
    button->OnPointerDown(e);
    ExpectColor(image->StateTint(), {1, 1, 1, 1}, "none");
    EXPECT_EQ(button->CurrentState(), Selectable::SelectionState::Pressed);
}

// Each block is lifted before the next one is set, so the three refused clicks test the
// interactable flag, the component's enabled flag and the object's active flag one at a time. The
// single click counted is the first.
TEST_F(SelectableTest, ClicksComeOnlyWhileActiveAndInteractable) {
    PointerEventData e = At({360, 640});
    button->OnPointerClick(e);
    button->SetInteractable(false);
    button->OnPointerClick(e);
    button->SetInteractable(true);
    button->SetEnabled(false);
    button->OnPointerClick(e);
    button->SetEnabled(true);
    button->GetSceneObject().SetActive(false);
    button->OnPointerClick(e);
    EXPECT_EQ(clicks, 1);
}

// Listeners may destroy the button they listen to, outside a frame (freed at once) or inside one.
TEST_F(SelectableTest, AListenerThatDestroysItsOwnButtonIsSafe) {
    std::vector<std::string> trace;
    button->OnClick().RemoveAllListeners();
    button->OnClick().AddListener([&] {
        trace.push_back("destroyer");
        engine.DestroyImmediate(&button->GetSceneObject());
    });
    // Captures nothing but the local trace, so it can still run once the button is gone; it is
    // expected to be called even so.
    button->OnClick().AddListener([&] { trace.push_back("after"); });
    PointerEventData e = At({360, 640});
    // The handle doesn't keep the button alive. After the click the fixture's raw pointers dangle,
    // so the test asks the handle and leaves them alone.
    Ref<Button> ref(button);
    button->OnPointerClick(e);
    EXPECT_FALSE(ref.Alive());
    EXPECT_EQ(trace, (std::vector<std::string>{"destroyer", "after"}));
}

} // namespace
} // namespace lumbera::test
