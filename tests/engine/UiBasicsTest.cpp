#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumbera {
namespace {

TEST(CanvasScaler, ScaleFactorKeepsTheReferenceResolution) {
    Engine engine;
    auto* scaler = engine.CreateObject("Canvas")->AddComponent<CanvasScaler>();
    struct Case {
        float w, h, match;
        CanvasScaler::ScreenMatchMode mode;
        float expected;
    } cases[] = {
        {720, 1280, 0, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f},
        {1080, 2160, 0, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.5f},
        {1080, 2160, 1, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 2160.0f / 1280.0f},
        // Twice the width and half the height meet at 1 halfway, on the log scale.
        {1440, 640, 0.5f, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f},
        {1080, 2160, 0, CanvasScaler::ScreenMatchMode::Expand, 1.5f},
        {1080, 2160, 0, CanvasScaler::ScreenMatchMode::Shrink, 2160.0f / 1280.0f},
        {0, 0, 0, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f},
    };
    for (const Case& c : cases) {
        scaler->SetScreenMatchMode(c.mode);
        scaler->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(scaler->ScaleFactorFor(c.w, c.h), c.expected, 1e-5) << c.w << "x" << c.h << " match " << c.match;
    }
}

// Listeners removed while a click is delivered do not run; added ones run from the next click; a listener
// may destroy the button it listens to.
TEST(UiEvent, DeliveryFollowsRemovalsAndAdditionsMadeDuringIt) {
    Engine engine;
    RegisterUiComponents(engine.ComponentTypes());
    auto* button = engine.CreateObject("Ok")->AddComponent<Button>();
    std::vector<std::string> trace;
    UiEvent<>::ListenerId second = 0;
    button->OnClick().AddListener([&] {
        trace.push_back("first");
        button->OnClick().RemoveListener(second);
        button->OnClick().AddListener([&] { trace.push_back("late"); });
    });
    second = button->OnClick().AddListener([&] { trace.push_back("second"); });
    button->Press();
    EXPECT_EQ(trace, (std::vector<std::string>{"first"}));
    trace.clear();
    button->OnClick().RemoveAllListeners();
    button->OnClick().AddListener([&] {
        trace.push_back("destroyer");
        engine.DestroyImmediate(&button->GetSceneObject());
    });
    button->OnClick().AddListener([&] { trace.push_back("after destroy"); });
    button->Press();
    EXPECT_EQ(trace, (std::vector<std::string>{"destroyer", "after destroy"}));
}

// A listener may deliver the same event again: the inner delivery runs in full, and the outer one goes on
// without the listeners removed meanwhile. A listener that removes itself finishes its run.
TEST(UiEvent, ADeliveryFromInsideAListenerRunsInFullAndTheOuterOneGoesOn) {
    UiEvent<int> event;
    std::vector<std::string> trace;
    event.AddListener([&](int depth) {
        trace.push_back("a" + std::to_string(depth));
        if (depth == 0) event.Invoke(1);
    });
    UiEvent<int>::ListenerId b = 0;
    b = event.AddListener([&, name = std::string("b")](int depth) {
        if (depth == 1) event.RemoveListener(b);
        trace.push_back(name + std::to_string(depth)); // its own captures are still there
    });
    event.Invoke(0);
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "a1", "b1"}));
    trace.clear();
    event.Invoke(0);
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "a1"}));
}

TEST(UiEvent, AButtonNotInteractableOrInactiveGivesNoClickAndAToggleReportsChangesOnly) {
    Engine engine;
    auto* button = engine.CreateObject("Ok")->AddComponent<Button>();
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    button->SetInteractable(false);
    button->Press();
    button->SetInteractable(true);
    button->GetSceneObject().SetActive(false);
    button->Press();
    button->GetSceneObject().SetActive(true);
    button->Press();
    EXPECT_EQ(clicks, 1);

    auto* toggle = engine.CreateObject("T")->AddComponent<Toggle>();
    std::vector<bool> states;
    toggle->OnValueChanged().AddListener([&](bool on) { states.push_back(on); });
    toggle->SetIsOn(true); // already on
    toggle->SetIsOn(false);
    toggle->SetIsOnWithoutNotify(true);
    toggle->SetIsOn(false);
    EXPECT_EQ(states, (std::vector<bool>{false, false}));
}

} // namespace
} // namespace lumbera
