/*
 * Checks how a UI rectangle derives its size and place from its parent, and how its setters work
 * the same sums backwards. The size is the parent's size times the anchor span plus the size
 * delta, and the rectangle starts at minus pivot times size from its own origin. The local
 * position is the point the pivot picks inside the anchor span, plus the anchored position. The
 * fixture's tests start from a root and a centred child and change one or both; the last test
 * builds its own engine, as it needs an object that still has a plain transform.
 */
#include "engine/scene/RectTransform.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace lumbera {
namespace {

// An absolute tolerance. Floats between 512 and 1024 lie about 0.00006 apart, so at the largest
// coordinates here it allows for little more than one rounding step.
constexpr float kEps = 1e-4f;

void ExpectVecNear(const glm::vec2& actual, const glm::vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << "x";
    EXPECT_NEAR(actual.y, expected.y, kEps) << "y";
}

void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected) {
    ExpectVecNear(glm::vec2(actual), glm::vec2(expected));
    EXPECT_NEAR(actual.z, expected.z, kEps) << "z";
}

void ExpectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << "x";
    EXPECT_NEAR(actual.y, expected.y, kEps) << "y";
    EXPECT_NEAR(actual.width, expected.width, kEps) << "width";
    EXPECT_NEAR(actual.height, expected.height, kEps) << "height";
}

std::string Describe(const glm::vec2& v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; }

// An 800 x 600 canvas-like root rectangle, centred on its pivot, with one UI child.
class RectTransformTest : public testing::Test {
protected:
    // The order of these members matters: each initializer uses the ones above it, and the parent
    // object has to exist before the child.
    Engine engine;
    SceneObject* rootObject = engine.CreateObject("root");
    SceneObject* childObject = engine.CreateObject("child", rootObject);
    RectTransform* root = rootObject->AddComponent<RectTransform>();
    RectTransform* child = childObject->AddComponent<RectTransform>();

    // Adding a RectTransform must replace the object's transform, not sit beside it. If it did
    // not, positions read through the object and through these pointers would differ, so the test
    // stops here.
    void SetUp() override {
        root->SetSizeDelta({800, 600});
        ASSERT_EQ(&rootObject->GetTransform(), root);
        ASSERT_EQ(&childObject->GetTransform(), child);
    }

    void Stretch() {
        child->SetAnchorMin({0, 0});
        child->SetAnchorMax({1, 1});
    }

    // The child's rectangle in the root's coordinates.
    glm::vec2 ChildMinInRoot() const { return glm::vec2(child->LocalPosition()) + child->GetRect().Min(); }
    // GetRect is measured from the child's pivot and LocalPosition places that pivot in the root,
    // so the sum is a corner in root coordinates. This holds only while the child is neither
    // rotated nor scaled.
    glm::vec2 ChildMaxInRoot() const { return glm::vec2(child->LocalPosition()) + child->GetRect().Max(); }
};

TEST_F(RectTransformTest, Defaults) {
    EXPECT_EQ(child->SizeDelta(), glm::vec2(100, 100));
    EXPECT_EQ(child->AnchorMin(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(child->AnchorMax(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(child->Pivot(), glm::vec2(0.5f, 0.5f));
    ExpectRectNear(child->GetRect(), {-50, -50, 100, 100});
    ExpectRectNear(child->ParentRect(), {-400, -300, 800, 600});
    ExpectVecNear(child->LocalPosition(), {0, 0, 0});
}

TEST_F(RectTransformTest, WithoutUiParentTheSizeIsSizeDeltaAlone) {
    EXPECT_EQ(root->ParentRect(), Rect{});
    // With an empty parent rectangle the full anchor span adds 0 to the size, which stays 800 x
    // 600, and the reference point is the origin, so the anchored position is the local position.
    root->SetAnchorMin({0, 0});
    root->SetAnchorMax({1, 1});
    root->SetAnchoredPosition3D({5, 6, 7});
    ExpectRectNear(root->GetRect(), {-400, -300, 800, 600});
    ExpectVecNear(root->LocalPosition(), {5, 6, 7});

    // A plain parent is not a UI rectangle either.
    SceneObject* plain = engine.CreateObject("plain", rootObject);
    // The root two levels up does have a rectangle, but only the direct parent counts: the size
    // stays 100 x 100 despite the stretched anchors.
    SceneObject* inner = engine.CreateObject("inner", plain);
    auto* innerRect = inner->AddComponent<RectTransform>();
    EXPECT_EQ(innerRect->ParentRect(), Rect{});
    innerRect->SetAnchorMin({0, 0});
    innerRect->SetAnchorMax({1, 1});
    ExpectRectNear(innerRect->GetRect(), {-50, -50, 100, 100});
}

TEST_F(RectTransformTest, StretchedChildWithOffsetsInsetsTheParentWhateverThePivot) {
    const std::vector<glm::vec2> pivots = {{0.5f, 0.5f}, {0, 0}, {1, 1}, {0.2f, 0.7f}};
    for (glm::vec2 pivot : pivots) {
        SCOPED_TRACE("pivot " + Describe(pivot));
        Stretch();
        child->SetPivot(pivot);
        // Size and position are put back in each round, because the offset setters below change
        // both.
        child->SetSizeDelta({100, 100});
        child->SetAnchoredPosition({0, 0});
        child->SetOffsetMin({10, 20});
        child->SetOffsetMax({-30, -40});

        ExpectVecNear(child->OffsetMin(), {10, 20});
        ExpectVecNear(child->OffsetMax(), {-30, -40});
        // The size delta is offsetMax minus offsetMin: (-30 - 10, -40 - 20). Added to the 800 x
        // 600 parent it gives 760 x 540, and the pivot shifts only where the rectangle starts.
        ExpectVecNear(child->SizeDelta(), {-40, -60});
        Rect r = child->GetRect();
        ExpectRectNear(r, {-pivot.x * 760, -pivot.y * 540, 760, 540});
        ExpectVecNear(ChildMinInRoot(), {-400 + 10, -300 + 20});
        ExpectVecNear(ChildMaxInRoot(), {400 - 30, 300 - 40});
    }
}

TEST_F(RectTransformTest, OffsetSetterMovesOneEdgeOnly) {
    child->SetAnchorMin({0.25f, 0.1f});
    child->SetAnchorMax({0.75f, 0.6f});
    const std::vector<glm::vec2> pivots = {{0.5f, 0.5f}, {0, 1}, {0.3f, 0.9f}};
    for (glm::vec2 pivot : pivots) {
        SCOPED_TRACE("pivot " + Describe(pivot));
        child->SetPivot(pivot);
        child->SetSizeDelta({20, 30});
        child->SetAnchoredPosition({5, -5});
        glm::vec2 max = ChildMaxInRoot();
        glm::vec2 offsetMax = child->OffsetMax();

        // Moving one edge changes both the size delta and the anchored position, so that the
        // opposite corner stays put. With the centre pivot the offsets begin as (-5, -20) and (15,
        // 10), and the size delta becomes (30, -15). A negative delta is fine here, as the anchors
        // already span 400 x 300.
        child->SetOffsetMin({-15, 25});
        ExpectVecNear(child->OffsetMin(), {-15, 25});
        ExpectVecNear(child->OffsetMax(), offsetMax);
        ExpectVecNear(ChildMaxInRoot(), max);
        // The lower-left corner sits at the anchor-min point plus offsetMin.
        ExpectVecNear(ChildMinInRoot(), glm::vec2(-400 + 0.25f * 800, -300 + 0.1f * 600) + glm::vec2(-15, 25));

        glm::vec2 min = ChildMinInRoot();
        child->SetOffsetMax({40, -10});
        ExpectVecNear(child->OffsetMax(), {40, -10});
        ExpectVecNear(child->OffsetMin(), {-15, 25});
        ExpectVecNear(ChildMinInRoot(), min);
        ExpectVecNear(ChildMaxInRoot(), glm::vec2(-400 + 0.75f * 800, -300 + 0.6f * 600) + glm::vec2(40, -10));
    }
}

TEST_F(RectTransformTest, OffsetsFollowFromSizeDeltaAndPivot) {
    child->SetPivot({0.25f, 1});
    child->SetSizeDelta({40, 20});
    child->SetAnchoredPosition({10, 10});
    // The lower offset is the anchored position minus pivot times size, the upper one is the
    // position plus (1 - pivot) times size. In x that is 10 - 0.25 * 40 and 10 + 0.75 * 40.
    ExpectVecNear(child->OffsetMin(), {10 - 10, 10 - 20});
    ExpectVecNear(child->OffsetMax(), {10 + 30, 10 + 0});

    child->SetOffsetMin({-10, 0}); // d = (-10, 10)
    ExpectVecNear(child->SizeDelta(), {50, 10});
    // Moving the lower edge by d shrinks the size by d and shifts the position by d * (1 - pivot):
    // -10 * 0.75 in x, and 10 * 0 in y.
    ExpectVecNear(child->AnchoredPosition(), {10 - 7.5f, 10});
    child->SetOffsetMax({50, 20}); // d = (10, 10)
    ExpectVecNear(child->SizeDelta(), {60, 20});
    // Moving the upper edge by d grows the size by d and shifts the position by d * pivot: 10 *
    // 0.25 in x, and 10 * 1 in y.
    ExpectVecNear(child->AnchoredPosition(), {2.5f + 2.5f, 20});
}

TEST_F(RectTransformTest, PivotPlacesRectAndAnchorReference) {
    struct Case {
        glm::vec2 anchorMin, anchorMax, pivot;
        Rect rect;
        glm::vec2 localPosition; // with anchored position (1, 2)
    };
    // In the third row the anchors sit at the parent's lower-left corner (-400, -300), so adding
    // (1, 2) gives (-399, -298). The last row stretches in x only: the width is 800 + 200, the
    // height stays 100, and the pivot 0.25 puts the reference at -400 + 200.
    const std::vector<Case> cases = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0, 200, 100}, {1, 2}},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1}, {-200, -100, 200, 100}, {1, 2}},
        {{0, 0}, {0, 0}, {1, 1}, {-200, -100, 200, 100}, {-399, -298}},
        {{1, 1}, {1, 1}, {0.5f, 0}, {-100, 0, 200, 100}, {401, 302}},
        // Stretched: the pivot picks the reference point inside the anchor span.
        {{0, 0}, {1, 1}, {0, 0}, {0, 0, 1000, 700}, {-399, -298}},
        {{0, 0}, {1, 1}, {1, 1}, {-1000, -700, 1000, 700}, {401, 302}},
        {{0, 0}, {1, 0}, {0.25f, 0.5f}, {-250, -50, 800 + 200, 100}, {-400 + 200 + 1, -300 + 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("anchors " + Describe(c.anchorMin) + ".." + Describe(c.anchorMax) + " pivot " + Describe(c.pivot));
        child->SetAnchorMin(c.anchorMin);
        child->SetAnchorMax(c.anchorMax);
        child->SetPivot(c.pivot);
        child->SetSizeDelta({200, 100});
        child->SetAnchoredPosition3D({1, 2, 3});
        ExpectRectNear(child->GetRect(), c.rect);
        ExpectVecNear(child->LocalPosition(), glm::vec3(c.localPosition, 3));
    }
}

TEST_F(RectTransformTest, ParentPivotShiftsTheParentRect) {
    // The root's rectangle now starts at its origin, so its centre, where the child is anchored,
    // moves to (400, 300) without a change to the child itself.
    root->SetPivot({0, 0});
    ExpectRectNear(child->ParentRect(), {0, 0, 800, 600});
    ExpectVecNear(child->LocalPosition(), {400, 300, 0});
}

TEST_F(RectTransformTest, SetLocalPositionInvertsTheAnchoredPosition) {
    child->SetAnchorMin({0, 0.2f});
    child->SetAnchorMax({0.6f, 1});
    child->SetPivot({0.1f, 0.8f});
    child->SetLocalPosition({5, 6, 7});
    ExpectVecNear(child->LocalPosition(), {5, 6, 7});
    // Reference point: parent min + parent size * lerp(anchorMin, anchorMax, pivot).
    glm::vec2 reference{-400 + 800 * 0.06f, -300 + 600 * (0.2f + 0.8f * 0.8f)};
    // The reference comes to (-352, 204), so the anchored position is (357, -198). Anchors have no
    // part in z, which passes through as 7.
    ExpectVecNear(child->AnchoredPosition3D(), glm::vec3(glm::vec2(5, 6) - reference, 7));
}

TEST_F(RectTransformTest, WorldPositionGoesThroughTheAnchors) {
    root->SetLocalPosition({360, 640, 0});
    root->SetLocalScale({2, 2, 1});
    child->SetAnchorMin({1, 1});
    child->SetAnchorMax({1, 1});
    child->SetAnchoredPosition({-10, -20});
    // The root's upper-right corner is (400, 300) in its own units, less (10, 20) gives (390,
    // 280). The root's scale then doubles that before its position is added.
    ExpectVecNear(child->Position(), {360 + 2 * 390, 640 + 2 * 280, 0});
    child->SetPosition({360, 640, 4});
    // The target is the root's own origin, so the local position is (0, 0, 4) and the anchored one
    // is that less the corner (400, 300).
    ExpectVecNear(child->AnchoredPosition3D(), {-400, -300, 4});
}

TEST_F(RectTransformTest, AnchoredPositionSurvivesParentResize) {
    // One child pinned to the top-right corner, one stretched with margins.
    child->SetAnchorMin({1, 1});
    child->SetAnchorMax({1, 1});
    child->SetAnchoredPosition({-10, -10});
    SceneObject* fillObject = engine.CreateObject("fill", rootObject);
    auto* fill = fillObject->AddComponent<RectTransform>();
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({1, 1});
    fill->SetOffsetMin({5, 5});
    fill->SetOffsetMax({-5, -5});
    ExpectVecNear(child->LocalPosition(), {390, 290, 0});
    ExpectRectNear(fill->GetRect(), {-395, -295, 790, 590});

    // The upper-right corner moves from (400, 300) to (500, 250). Anchored position and offsets
    // are kept, while local position and stretched size follow the parent: 500 - 10 = 490, and
    // 1000 - 10 = 990 wide.
    root->SetSizeDelta({1000, 500});
    ExpectVecNear(child->AnchoredPosition(), {-10, -10});
    ExpectVecNear(child->LocalPosition(), {490, 240, 0});
    ExpectRectNear(child->GetRect(), {-50, -50, 100, 100});
    ExpectRectNear(fill->GetRect(), {-495, -245, 990, 490});
    ExpectVecNear(fill->OffsetMin(), {5, 5});
    ExpectVecNear(fill->OffsetMax(), {-5, -5});
}

// Rectangles and world matrices are kept between reads; every kind of change must be seen by the next read
// of a child two levels down.
TEST_F(RectTransformTest, CachedReadsSeeEveryChange) {
    SceneObject* leafObject = engine.CreateObject("leaf", childObject);
    auto* leaf = leafObject->AddComponent<RectTransform>();
    leaf->SetAnchorMin({0, 0});
    leaf->SetAnchorMax({1, 1});
    Stretch();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    SceneObject* otherObject = engine.CreateObject("other");
    otherObject->AddComponent<RectTransform>()->SetSizeDelta({10, 10});
    // The changes run one after another on the state the earlier ones left, so reordering the
    // table can turn an entry into one that moves nothing.
    const Case cases[] = {
        {"root size",
         [&] {
             root->SetSizeDelta({500, 400});
         }},
        {"child anchor min",
         [&] {
             child->SetAnchorMin({0.5f, 0});
         }},
        {"child anchor max",
         [&] {
             child->SetAnchorMax({0.75f, 1});
         }},
        {"child pivot",
         [&] {
             child->SetPivot({0, 0});
         }},
        {"child size delta",
         [&] {
             child->SetSizeDelta({-10, -20});
         }},
        {"child offset min",
         [&] {
             child->SetOffsetMin({7, 7});
         }},
        {"child offset max",
         [&] {
             child->SetOffsetMax({-3, -3});
         }},
        {"child anchored position",
         [&] {
             child->SetAnchoredPosition({12, 0});
         }},
        {"child local position",
         [&] {
             child->SetLocalPosition({1, 2, 0});
         }},
        {"root scale",
         [&] {
             root->SetLocalScale({2, 2, 1});
         }},
        {"root rotation",
         [&] {
             root->SetLocalEulerAngles({0, 0, 45});
         }},
        {"root world position",
         [&] {
             root->SetPosition({50, 60, 0});
         }},
        {"child moved under another parent", [&] { childObject->SetParent(otherObject, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These reads fill the kept values before the change. Without them the later read would
        // compute afresh, and a change that failed to mark them stale would go unseen.
        const Rect rectBefore = leaf->GetRect();
        const auto cornersBefore = leaf->WorldCorners();
        c.change();
        // What a fresh computation through the plain transform chain gives.
        const glm::mat4 expected = leaf->Parent()->LocalToWorldMatrix() * leaf->LocalMatrix();
        const glm::mat4& cached = leaf->WorldMatrix();
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) EXPECT_NEAR(cached[col][row], expected[col][row], kEps);
        // Guards the test itself: if a change moved nothing, stale values would pass too. Either
        // difference will do, since scaling, rotating or moving the root shifts the corners but
        // leaves the leaf's rectangle as it was.
        EXPECT_TRUE(leaf->GetRect() != rectBefore || leaf->WorldCorners() != cornersBefore) << "nothing moved";
    }
}

TEST(RectTransformReplacement, KeepsThePlainPlacement) {
    Engine engine;
    SceneObject* rootObject = engine.CreateObject("root");
    rootObject->AddComponent<RectTransform>()->SetSizeDelta({800, 600});
    SceneObject* o = engine.CreateObject("o", rootObject);
    Transform& plain = o->GetTransform();
    plain.SetLocalPosition({3, 4, 5});
    plain.SetLocalEulerAngles({0, 0, 30});
    plain.SetLocalScale({2, 3, 1});
    // Kept as a value, because after the replacement below the object answers through the new
    // transform.
    glm::vec3 world = plain.Position();

    auto* rect = o->AddComponent<RectTransform>();
    ASSERT_EQ(&o->GetTransform(), rect);
    ExpectVecNear(rect->LocalPosition(), {3, 4, 5});
    ExpectVecNear(rect->Position(), world);
    ExpectVecNear(rect->LocalEulerAngles(), {0, 0, 30});
    ExpectVecNear(rect->LocalScale(), {2, 3, 1});
    // The centre anchors of the 800 x 600 root sit at its origin.
    ExpectVecNear(rect->AnchoredPosition3D(), {3, 4, 5});
}

} // namespace
} // namespace lumbera
