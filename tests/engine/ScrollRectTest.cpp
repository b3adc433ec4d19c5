#include "engine/ui/ScrollRect.h"
#include "UiWidgetFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace lumbera::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A 200 x 200 scroll view centred at (360, 640) (screen y 540..740) over a 200 x 1000 content anchored at its
// top, as a vertical list is built.
class ScrollRectTest : public UiWidgetFixture {
protected:
    ScrollRectTest() {
        RectTransform* view = MakeRect("Scroll", {200, 200}, {360, 640});
        scroll = view->GetSceneObject().AddComponent<ScrollRect>();
        content = MakeRect("Content", {200, 1000}, {0, 0}, &view->GetSceneObject());
        content->SetAnchorMin({0.5f, 1});
        content->SetAnchorMax({0.5f, 1});
        content->SetPivot({0.5f, 1});
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        scroll->OnValueChanged().AddListener([this](glm::vec2 p) { reports.push_back(p); });
        engine.Step(kFrame); // starts it
        reports.clear();
    }

    float Y() const { return content->AnchoredPosition().y; }
    void BeginDrag(float y) {
        drag = At({360, y});
        scroll->OnInitializePotentialDrag(drag);
        scroll->OnBeginDrag(drag);
    }
    void DragTo(float y) {
        drag.position = {360, y};
        scroll->OnDrag(drag);
    }
    void EndDrag() { scroll->OnEndDrag(drag); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    PointerEventData drag;
    std::vector<glm::vec2> reports;
};

// Vertical 1 is the top, 0 the bottom; setting moves the content's anchored position to match.
TEST_F(ScrollRectTest, NormalisedPositionGetAndSet) {
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
    struct Case {
        float set, contentY;
    } cases[] = {{0, 800}, {0.5f, 400}, {1, 0}, {0.25f, 600}};
    for (const Case& c : cases) {
        scroll->SetVerticalNormalizedPosition(c.set);
        EXPECT_NEAR(Y(), c.contentY, 1e-3) << c.set;
        EXPECT_NEAR(scroll->VerticalNormalizedPosition(), c.set, 1e-5) << c.set;
    }
    // Horizontally the content is no wider than the view: the left end.
    EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0);

    // A wider content: 0 is the left end, 1 the right end.
    scroll->SetHorizontal(true);
    content->SetSizeDelta({600, 1000});
    content->SetAnchoredPosition({200, Y()}); // left edges meet
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0, 1e-5);
    scroll->SetNormalizedPosition({1, 1});
    EXPECT_NEAR(content->AnchoredPosition().x, -200, 1e-3);
    EXPECT_NEAR(Y(), 0, 1e-3);
}

// The value-changed event comes once in each frame that something moved, with the normalised position.
TEST_F(ScrollRectTest, ValueChangedReportsTheNormalisedPositionOncePerMovedFrame) {
    Frames(2);
    EXPECT_TRUE(reports.empty());
    scroll->SetVerticalNormalizedPosition(0.5f);
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_TRUE(reports.empty());
    Frames(2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0].y, 0.25f, 1e-5);
    EXPECT_EQ(reports[0].x, 0);
    // A content that grows counts as a move too.
    content->SetSizeDelta({200, 1800});
    Frames(1);
    EXPECT_EQ(reports.size(), 2u);
}

// Pulled past the top, the content follows less than the pointer and springs back after the drag, without
// overshooting.
TEST_F(ScrollRectTest, ElasticContentSpringsBack) {
    BeginDrag(640);
    DragTo(540); // 100 down at the top
    const float pulled = Y();
    EXPECT_LT(pulled, -20);
    EXPECT_GT(pulled, -100);
    EndDrag();
    float last = pulled;
    for (int i = 0; i < 90; ++i) {
        engine.Step(kFrame);
        if (i == 20) {
            EXPECT_GT(Y(), pulled * 0.05f) << "most of the way back in a third of a second";
        }
        EXPECT_GE(Y(), last - 1e-4) << "frame " << i;
        EXPECT_LE(Y(), 1e-4) << "frame " << i;
        last = Y();
    }
    EXPECT_NEAR(Y(), 0, 0.01);
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0));
    EXPECT_NEAR(reports.back().y, 1, 1e-4);
}

TEST_F(ScrollRectTest, MovementTypesAtTheEdges) {
    struct Case {
        ScrollRect::MovementType type;
        float whileDragged, afterwards;
    } cases[] = {
        {ScrollRect::MovementType::Unrestricted, -100, -100},
        {ScrollRect::MovementType::Clamped, 0, 0},
    };
    for (const Case& c : cases) {
        scroll->SetMovementType(c.type);
        content->SetAnchoredPosition({0, 0});
        BeginDrag(640);
        DragTo(540);
        EXPECT_NEAR(Y(), c.whileDragged, 1e-3) << int(c.type);
        EndDrag();
        Frames(30);
        EXPECT_NEAR(Y(), c.afterwards, 1e-3) << int(c.type);
    }
    // The wheel: up shows what is above (nothing, clamped), down moves the content up by the sensitivity.
    scroll->SetScrollSensitivity(2);
    PointerEventData wheel = At({360, 640});
    wheel.scrollDelta = {0, 10};
    scroll->OnScroll(wheel);
    EXPECT_NEAR(Y(), 0, 1e-3);
    wheel.scrollDelta = {0, -10};
    scroll->OnScroll(wheel);
    EXPECT_NEAR(Y(), 20, 1e-3);
}

// After a drag the content glides on, slowing by the deceleration rate per second of unscaled time (a paused
// game still glides), and the elastic edge catches it.
TEST_F(ScrollRectTest, InertiaGlidesOnAfterADragAndStops) {
    engine.SetTimeScale(0);
    scroll->SetVerticalNormalizedPosition(0.5f); // y 400
    BeginDrag(640);
    for (int i = 1; i <= 5; ++i) {
        DragTo(640 + 20.0f * i);
        engine.Step(kFrame);
    }
    EndDrag();
    const float released = Y();
    EXPECT_NEAR(released, 500, 1e-3);
    const float v0 = scroll->Velocity().y;
    EXPECT_GT(v0, 300);
    engine.Step(kFrame);
    const float v1 = v0 * std::pow(0.135f, float(kFrame));
    EXPECT_NEAR(scroll->Velocity().y, v1, 1e-2);
    EXPECT_NEAR(Y(), released + v1 * kFrame, 1e-2);
    Frames(300);
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0));
    EXPECT_NEAR(Y(), 800, 0.01); // glided past the bottom limit and sprang back

    // Without inertia, or after StopMovement, the content stays where the drag left it.
    scroll->SetVerticalNormalizedPosition(0.5f);
    scroll->SetInertia(false);
    BeginDrag(640);
    DragTo(700);
    engine.Step(kFrame);
    EndDrag();
    Frames(10);
    EXPECT_NEAR(Y(), 460, 1e-3);
    scroll->SetInertia(true);
    scroll->SetVelocity({0, 500});
    scroll->StopMovement();
    Frames(10);
    EXPECT_NEAR(Y(), 460, 1e-3);
}

// Components on the view learn of drags from the scroll view; a release without a drag tells nothing.
TEST_F(ScrollRectTest, DragBeginAndEndReachOtherListenersOncePerDrag) {
    std::vector<std::string> seen;
    scroll->OnDragBegan().AddListener([&](const PointerEventData&) { seen.push_back("began"); });
    scroll->OnDragEnded().AddListener(
        [&](const PointerEventData& e) { seen.push_back("ended " + std::to_string(int(e.position.y))); });
    EXPECT_EQ(scroll->ContentSize(), glm::vec2(200, 1000));
    BeginDrag(600);
    DragTo(650);
    EndDrag();
    EndDrag();
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "ended 650"}));
}

} // namespace
} // namespace lumbera::test
