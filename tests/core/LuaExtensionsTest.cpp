/*
 * Checks the LuaExtensions helpers that place, size, turn and toggle a scene object, reached
 * either through the object itself or through one of its components. Each test gets a fresh engine
 * holding a parent and a child, calls a helper on the child and reads the result back from its
 * transform, rectangle or active flag. The tests also fix how the helpers differ on bad input:
 * some ignore a null target or a missing rectangle, others throw std::runtime_error, and a NaN is
 * turned into zero for x but not for y.
 */
#include "core/LuaExtensions.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumbera;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Members are built in the order they are declared, so the engine must come first and the parent
// before the child that is attached to it.
class LuaExtensionsTest : public ::testing::Test {
protected:
    Engine engine;
    SceneObject* parent = engine.CreateObject("parent");
    SceneObject* object = engine.CreateObject("object", parent);
    Transform& transform = object->GetTransform();
};

TEST_F(LuaExtensionsTest, SetPosReplacesOnlyNanXWithZero) {
    struct Case {
        float x, y, z;
        // Set when y is expected to stay NaN. The stored y is then not compared with expect.y,
        // because NaN equals nothing, not even itself.
        bool nanY;
        glm::vec3 expect;
    };
    for (const Case& c : {Case{kNaN, 5, 6, false, {0, 5, 6}}, Case{1, kNaN, 6, true, {1, 0, 6}}}) {
        LuaExtensions::SetPos(object, c.x, c.y, c.z);
        glm::vec3 p = transform.LocalPosition();
        EXPECT_EQ(p.x, c.expect.x);
        EXPECT_EQ(std::isnan(p.y), c.nanY);
        if (!c.nanY) {
            EXPECT_EQ(p.y, c.expect.y);
        }
        EXPECT_EQ(p.z, c.expect.z);
    }
    // A component target places its object.
    LuaExtensions::SetPos(&transform, 7, 8, 9);
    EXPECT_EQ(transform.LocalPosition(), glm::vec3(7, 8, 9));
}

TEST_F(LuaExtensionsTest, DeadTargetsAreIgnoredWhereAliveIsAsked) {
    EXPECT_NO_THROW(LuaExtensions::SetPos(nullptr, 1, 2, 3));
    EXPECT_NO_THROW(LuaExtensions::OnSetActive(nullptr, false));
    EXPECT_TRUE(LuaExtensions::IsNull(nullptr));
    EXPECT_FALSE(LuaExtensions::IsActive(nullptr));
}

TEST_F(LuaExtensionsTest, RectSettersNeedPresentTargetButSkipMissingRect) {
    EXPECT_NO_THROW(LuaExtensions::SetAnchPos(&transform, 1, 2));
    // The child still has a plain transform here, so the call returns without an error and without
    // moving it. A null target, checked next, throws instead.
    EXPECT_EQ(transform.LocalPosition(), glm::vec3(0));
    EXPECT_THROW(LuaExtensions::SetAnchPos(nullptr, 1, 2), std::runtime_error);
    EXPECT_THROW(LuaExtensions::SetSize(&transform, 1, 2), std::runtime_error); // no rect: an error
    EXPECT_THROW(LuaExtensions::SetScale(nullptr, 1, 1, 1), std::runtime_error);
}

TEST_F(LuaExtensionsTest, RectSettersReachTheUiRectangle) {
    auto* rect = object->AddComponent<RectTransform>();
    // The NaN rule of SetPos holds for x here too: it arrives as 0.
    LuaExtensions::SetAnchPos(rect, kNaN, 4);
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(0, 4));
    LuaExtensions::SetSize(rect, 30, 40);
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(30, 40));
    LuaExtensions::SetAnchorMin(rect, 0, 0);
    LuaExtensions::SetAnchorMax(rect, 1, 1);
    EXPECT_EQ(rect->AnchorMin(), glm::vec2(0, 0));
    EXPECT_EQ(rect->AnchorMax(), glm::vec2(1, 1));
    LuaExtensions::SetAnchPivot(rect, 0, 1);
    EXPECT_EQ(rect->Pivot(), glm::vec2(0, 1));
}

// On an image or a text, SetSize sizes the widget's rectangle, which it always has.
TEST_F(LuaExtensionsTest, SetSizeSizesTheRectangleOfImagesAndTexts) {
    auto* text = object->AddComponent<Text>();
    auto* image = engine.CreateObject("icon", parent)->AddComponent<Image>();
    auto* rect = image->GetSceneObject().AddComponent<RectTransform>();
    // The image sits on an object of its own, so its rectangle is apart from the one the text gets
    // below.
    LuaExtensions::SetSize(image, kNaN, 40);
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(0, 40));
    EXPECT_EQ(rect->GetRect().Size(), glm::vec2(0, 40));
    // A text made without a rectangle gets one, keeping its placement.
    LuaExtensions::SetPos(object, 3, 4, 0);
    LuaExtensions::SetSize(text, 120, 30);
    // Asked for again through the text, because the fixture's reference was bound while the object
    // had a plain transform.
    auto* textRect = Cast<RectTransform>(&text->GetTransform());
    ASSERT_NE(textRect, nullptr);
    EXPECT_EQ(textRect->SizeDelta(), glm::vec2(120, 30));
    EXPECT_EQ(textRect->LocalPosition(), glm::vec3(3, 4, 0));
    EXPECT_EQ(object->GetComponent<Text>(), text);
}

TEST_F(LuaExtensionsTest, RotationsAndRelativeMoves) {
    LuaExtensions::SetRotation(&transform, 0, 90, 0);
    LuaExtensions::AddRotation(&transform, 0, 90, 0);
    // 90 degrees set and 90 added make 180, compared with a tolerance.
    EXPECT_NEAR(transform.LocalEulerAngles().y, 180, 1e-3);
    LuaExtensions::SetPos(object, 1, 1, 1);
    LuaExtensions::AddPos(&transform, 1, 2, 3);
    EXPECT_EQ(transform.LocalPosition(), glm::vec3(2, 3, 4));
    LuaExtensions::SetScale(&transform, 2, 3, 4);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(2, 3, 4));
}

TEST_F(LuaExtensionsTest, IsActiveCountsOnlyOwnFlag) {
    parent->SetActive(false);
    // The parent is off, yet the child counts as active because its own flag is still on.
    EXPECT_TRUE(LuaExtensions::IsActive(&transform));
    LuaExtensions::OnSetActive(&transform, false);
    EXPECT_FALSE(object->ActiveSelf());
    LuaExtensions::OnSetActive(object, true);
    EXPECT_TRUE(object->ActiveSelf());
}

TEST_F(LuaExtensionsTest, IsNullOfDestroyedObject) {
    // Taken while the object lives, so that its death can be seen later without using the raw
    // pointer.
    Ref<SceneObject> ref(object);
    EXPECT_FALSE(LuaExtensions::IsNull(object));
    engine.Destroy(object);
    engine.Step(0.01);
    EXPECT_FALSE(ref.Alive());
    EXPECT_TRUE(LuaExtensions::IsNull(ref.Get()));
}

} // namespace
