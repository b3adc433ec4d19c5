// The widgets operated through the pointer input and the hit test, as a player operates them.
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include <vector>

namespace lumbera::test {
namespace {

// At this step a drag of 0.1 seconds spreads over about six frames after the press.
constexpr double kFrame = 1.0 / 60.0;

// Drives real widgets through queued input and checks their state, so hit testing, event delivery
// and widget reaction are covered together.
class WidgetPointerTest : public UiFixture {
protected:
    PointerInput& input() { return PointerInput::Of(engine); }
    void At(PointerAction::Kind kind, float x, float y) {
        input().Push({kind, {x, y}});
        engine.Step(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
};

TEST_F(WidgetPointerTest, AButtonShowsThePointerAndClicksOnRelease) {
    SceneObject* o = ImageBox("Ok", canvasObject, 100, 100, 200, 100);
    auto* button = o->AddComponent<Button>();
    ColorBlock colors = button->Colors();
    // Without a fade the tint reaches its target at once. With one, the check a single frame after
    // the press could see a colour in between.
    colors.fadeDuration = 0;
    // The block read above is a copy, so the change counts only once it is set back.
    button->SetColors(colors);
    button->SetTargetGraphic(o->GetComponent<Image>());
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    using S = Selectable::SelectionState;
    At(PointerAction::Kind::Move, 150, 150);
    EXPECT_EQ(button->CurrentState(), S::Highlighted);
    At(PointerAction::Kind::Down, 150, 150);
    EXPECT_EQ(button->CurrentState(), S::Pressed);
    EXPECT_EQ(o->GetComponent<Image>()->StateTint(), colors.pressedColor);
    // The drawing multiplies the graphic's own colour by the tint.
    o->GetComponent<Image>()->SetColor({1, 0, 0, 1});
    const DrawList& drawn = UiSystem::Of(engine).BuildDrawList();
    // The button's image is the only graphic in the scene, so it must be item 0.
    ASSERT_EQ(drawn.Items().size(), 1u);
    EXPECT_EQ(drawn.Items()[0].color, glm::vec4(1, 0, 0, 1) * colors.pressedColor);
    At(PointerAction::Kind::Up, 150, 150);
    // The pointer is still over the button after the release, so it returns to highlighted and not
    // to normal.
    EXPECT_EQ(button->CurrentState(), S::Highlighted);
    EXPECT_EQ(clicks, 1);
    At(PointerAction::Kind::Move, 500, 500);
    EXPECT_EQ(button->CurrentState(), S::Normal);
    // Released off the button: no click.
    At(PointerAction::Kind::Down, 150, 150);
    // The button ends at y = 200, so 230 is outside it and the count stays at 1.
    At(PointerAction::Kind::Up, 150, 230);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetPointerTest, AToggleFlipsOnEachClick) {
    SceneObject* o = ImageBox("Check", canvasObject, 100, 100, 50, 50);
    auto* toggle = o->AddComponent<Toggle>();
    std::vector<bool> changes;
    toggle->OnValueChanged().AddListener([&](bool on) { changes.push_back(on); });
    for (int i = 0; i < 3; ++i) {
        input().Click({120, 120});
        engine.Step(kFrame);
    }
    // The first change is to false, so a new toggle starts switched on.
    EXPECT_EQ(changes, (std::vector<bool>{false, true, false}));
}

// The track spans x 260..460; a drag from 310 to 410 moves the value from 0.25 to 0.75.
TEST_F(WidgetPointerTest, DraggingASliderFollowsThePointer) {
    SceneObject* root = ImageBox("Slider", canvasObject, 260, 630, 200, 20);
    auto* slider = root->AddComponent<Slider>();
    SceneObject* area = Box("Handle Area", root, 0, 0, 200, 20);
    SceneObject* handle = Box("Handle", area, 0, 0, 20, 20);
    // Centres the handle horizontally on its anchor, so the anchor's x equals the slider value.
    RectOf(handle)->SetPivot({0.5f, 0});
    slider->SetHandleRect(RectOf(handle));
    std::vector<float> values;
    slider->OnValueChanged().AddListener([&](float v) { values.push_back(v); });
    input().Drag({310, 640}, {100, 0}, 0.1);
    Frames(10);
    ASSERT_FALSE(values.empty());
    // The press alone already sets a value: (310 - 260) / 200 = 0.25. The end of the drag gives
    // (410 - 260) / 200 = 0.75.
    EXPECT_FLOAT_EQ(values.front(), 0.25f);
    EXPECT_FLOAT_EQ(values.back(), 0.75f);
    EXPECT_FLOAT_EQ(RectOf(handle)->AnchorMin().x, 0.75f);
}

// A quick flick moves the content with the pointer and lets it glide on after the release, inside its limits.
TEST_F(WidgetPointerTest, FlickingAScrollViewGlidesOn) {
    SceneObject* view = ImageBox("Scroll", canvasObject, 260, 540, 200, 200);
    auto* scroll = view->AddComponent<ScrollRect>();
    // The content is 1000 high in a view of 200, which leaves 800 units of travel. Anchor and
    // pivot at the top left make an anchored y of 0 the top of the content.
    SceneObject* content = Box("Content", view, 0, 0, 200, 1000);
    RectOf(content)->SetAnchorMin({0, 1});
    RectOf(content)->SetAnchorMax({0, 1});
    RectOf(content)->SetPivot({0, 1});
    RectOf(content)->SetAnchoredPosition({0, 0});
    scroll->SetContent(RectOf(content));
    scroll->SetHorizontal(false);
    std::vector<float> reported;
    scroll->OnValueChanged().AddListener([&](glm::vec2 p) { reported.push_back(p.y); });
    engine.Step(kFrame);

    input().Drag({360, 600}, {0, 150}, 0.1);
    // Covers the press and the moves, so the position is read close to the release, while there is
    // still speed left.
    Frames(7);
    const float released = RectOf(content)->AnchoredPosition().y;
    EXPECT_GT(released, 100);
    EXPECT_GT(scroll->Velocity().y, 0);
    // Five seconds, long enough for the glide to die out completely.
    Frames(300);
    const float rest = RectOf(content)->AnchoredPosition().y;
    EXPECT_GT(rest, released + 10);
    // The end of the travel, 1000 - 200 = 800, with a little room for rounding.
    EXPECT_LE(rest, 800.01f);
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0));
    ASSERT_FALSE(reported.empty());
    // The last reported value must match the resting position, so listeners are not left with a
    // stale one.
    EXPECT_NEAR(reported.back(), scroll->VerticalNormalizedPosition(), 1e-6);
    EXPECT_LT(reported.back(), 1);

    // The wheel over the view scrolls it.
    const float before = RectOf(content)->AnchoredPosition().y;
    // A positive wheel step moves the content back towards its top, which lowers its anchored y.
    input().Push({PointerAction::Kind::Scroll, {360, 640}, {0, 1}});
    engine.Step(kFrame);
    EXPECT_LT(RectOf(content)->AnchoredPosition().y, before);
}

} // namespace
} // namespace lumbera::test
