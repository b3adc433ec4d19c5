#include "engine/ui/Slider.h"
#include "UiWidgetFixture.h"

#include <vector>

namespace lumbera::test {
namespace {

// A 200-wide track centred at (360, 640) with a fill and a 20 x 20 handle, as slider templates are built.
class SliderTest : public UiWidgetFixture {
protected:
    SliderTest() {
        RectTransform* root = MakeRect("Slider", {200, 20}, {360, 640});
        slider = root->GetSceneObject().AddComponent<Slider>();
        RectTransform* fillArea = Stretch(MakeRect("Fill Area", {0, 0}, {0, 0}, &root->GetSceneObject()));
        fill = Stretch(MakeRect("Fill", {0, 0}, {0, 0}, &fillArea->GetSceneObject()));
        RectTransform* handleArea = Stretch(MakeRect("Handle Area", {0, 0}, {0, 0}, &root->GetSceneObject()));
        handle = MakeRect("Handle", {20, 20}, {0, 0}, &handleArea->GetSceneObject());
        handle->SetAnchorMax({0, 1});
        handle->SetSizeDelta({20, 0});
        slider->SetFillRect(fill);
        slider->SetHandleRect(handle);
        slider->OnValueChanged().AddListener([this](float v) { values.push_back(v); });
    }
    static RectTransform* Stretch(RectTransform* r) {
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({1, 1});
        r->SetSizeDelta({0, 0});
        r->SetAnchoredPosition({0, 0});
        return r;
    }
    void Drag(std::initializer_list<float> xs) {
        PointerEventData e = At({*xs.begin(), 640});
        slider->OnInitializePotentialDrag(e);
        slider->OnPointerDown(e);
        for (float x : xs) {
            e.position = {x, 640};
            slider->OnDrag(e);
        }
    }

    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> values;
};

TEST_F(SliderTest, ValuesAreClampedRoundedAndReportedOnChange) {
    slider->SetMaxValue(10);
    struct Case {
        bool whole;
        float set, expected, normalized;
    } cases[] = {
        {false, 2.5f, 2.5f, 0.25f}, {false, -3, 0, 0}, {false, 12, 10, 1}, {true, 2.4f, 2, 0.2f}, {true, 7.6f, 8, 0.8f},
    };
    for (const Case& c : cases) {
        slider->SetWholeNumbers(c.whole);
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.expected) << c.set;
        EXPECT_FLOAT_EQ(slider->NormalizedValue(), c.normalized) << c.set;
    }
    EXPECT_EQ(values, (std::vector<float>{2.5f, 0, 10, 2, 8}));
    values.clear();
    slider->SetValue(8);
    slider->SetValueWithoutNotify(3);
    EXPECT_TRUE(values.empty());
    // A new range pulls the value in and says so.
    slider->SetMaxValue(2);
    EXPECT_EQ(values, (std::vector<float>{2}));
    slider->SetMinValue(2);
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0);
}

TEST_F(SliderTest, FillAndHandleAnchorsFollowTheValueAlongTheDirection) {
    slider->SetValue(0.25f);
    struct Case {
        Slider::Direction direction;
        glm::vec2 fillMin, fillMax, handleAt;
    } cases[] = {
        {Slider::Direction::LeftToRight, {0, 0}, {0.25f, 1}, {0.25f, 0}},
        {Slider::Direction::RightToLeft, {0.75f, 0}, {1, 1}, {0.75f, 0}},
        {Slider::Direction::BottomToTop, {0, 0}, {1, 0.25f}, {0, 0.25f}},
        {Slider::Direction::TopToBottom, {0, 0.75f}, {1, 1}, {0, 0.75f}},
    };
    for (const Case& c : cases) {
        // Each case starts from the anchors of a fresh slider on the other axis.
        fill->SetAnchorMin({0, 0});
        fill->SetAnchorMax({1, 1});
        handle->SetAnchorMin({0, 0});
        handle->SetAnchorMax({0, 0});
        slider->SetDirection(c.direction);
        EXPECT_EQ(fill->AnchorMin(), c.fillMin) << int(c.direction);
        EXPECT_EQ(fill->AnchorMax(), c.fillMax) << int(c.direction);
        EXPECT_EQ(handle->AnchorMin(), c.handleAt) << int(c.direction);
        EXPECT_EQ(handle->AnchorMax(), c.handleAt) << int(c.direction);
    }
}

// The track spans x 260..460: a press off the handle jumps there, a drag follows the pointer, the ends clamp.
TEST_F(SliderTest, DraggingAlongTheTrackSetsTheValue) {
    Drag({310, 410, 500, 200});
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.75f, 1, 0}));
    values.clear();

    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    Drag({273, 300});
    EXPECT_EQ(values, (std::vector<float>{1, 2}));
    values.clear();

    // Inactive or not interactable: no value from the pointer.
    slider->SetInteractable(false);
    Drag({460});
    EXPECT_TRUE(values.empty());
}

// A press on the handle keeps the point under the pointer: no jump, then the drag moves by the pointer's way.
TEST_F(SliderTest, APressOnTheHandleDoesNotJump) {
    slider->SetValue(0.5f); // handle centred at x 360
    values.clear();
    Drag({365, 385});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], 0.6f, 1e-5);
}

} // namespace
} // namespace lumbera::test
