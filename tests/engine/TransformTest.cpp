/*
 * Pins down the rotation conventions and the parent-child maths of Transform. The first tests use
 * the conversions between Euler angles and quaternions as plain functions; the later ones build a
 * parent and child in an Engine, where PlaceParent gives the parent a move, a turn and a scale so
 * that a wrong order of these shows in the child. Angles are in degrees. Rotations are often
 * compared as turns, because different quaternions or angle triples can stand for the same one.
 */
#include "engine/scene/Transform.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

namespace lumbera {
namespace {

constexpr float kEps = 1e-4f;

void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps) << "x";
    EXPECT_NEAR(actual.y, expected.y, eps) << "y";
    EXPECT_NEAR(actual.z, expected.z, eps) << "z";
}

// Same rotation: q and -q are the same turn.
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
    // For unit quaternions the dot product is the cosine of half the angle between the turns, so a
    // magnitude of 1 means no difference. Both arguments must have unit length for this to hold.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f)
        << "actual (" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z << ") expected ("
        << expected.w << ", " << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Difference of two angles in degrees, folded to [-180, 180].
float AngleDiff(float a, float b) {
    // A result of 359.9999 against an expected 0 gives -0.0001 here, not a miss of nearly 360.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

void ExpectInDegreeRange(const glm::vec3& e) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(e[i], 0.0f) << "component " << i;
        EXPECT_LT(e[i], 360.0f) << "component " << i;
    }
}

TEST(TransformEuler, AxisOrderIsZThenXThenY) {
    // Applied to a vector: z turns first, then x, then y.
    ExpectVecNear(Transform::EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    // The z turn takes +x to +y and the x turn then takes +y to +z. With x first, +x would stay
    // put and end at +y.
    ExpectVecNear(Transform::EulerToQuat({90, 0, 90}) * glm::vec3(1, 0, 0), {0, 0, 1});
    ExpectVecNear(Transform::EulerToQuat({90, 90, 0}) * glm::vec3(0, 1, 0), {1, 0, 0});
}

TEST(TransformEuler, RoundTripsToCanonicalAngles) {
    struct Case {
        glm::vec3 in, expected;
    };
    // Input already canonical: it comes back unchanged.
    const std::vector<Case> canonical = {
        {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},       {{0, 0, 270}, {0, 0, 270}},
        {{350, 10, 0}, {350, 10, 0}},   {{300, 200, 100}, {300, 200, 100}}, {{80, 359, 1}, {80, 359, 1}},
        {{45, 90, 180}, {45, 90, 180}},
    };
    // Out-of-range input, or x past a quarter turn: the same turn in [0, 360) with x within a quarter turn.
    const std::vector<Case> folded = {
        {{-10, 370, -90}, {350, 10, 270}},
        {{0, 720, 0}, {0, 0, 0}},
        {{180, 0, 0}, {0, 180, 180}},
        {{120, 30, 0}, {60, 210, 180}},
    };
    // The angles (x, y, z) and (180 - x, y + 180, z + 180) describe the same turn, so (120, 30, 0)
    // has to come back as (60, 210, 180).
    std::vector<Case> cases = canonical;
    cases.insert(cases.end(), folded.begin(), folded.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
        glm::vec3 out = Transform::QuatToEuler(Transform::EulerToQuat(c.in));
        ExpectInDegreeRange(out);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(AngleDiff(out[i], c.expected[i]), 0.0f, 1e-3f) << "component " << i;
        ExpectSameRotation(Transform::EulerToQuat(out), Transform::EulerToQuat(c.in));
    }
}

// With x at 90 or 270 the y and z turns share one axis, so many angle pairs give the same turn.
// The cases sit on the lock and just to either side of it, where rounding hurts most.
TEST(TransformEuler, GimbalLockStillReproducesTheRotation) {
    const std::vector<glm::vec3> cases = {
        {90, 30, 40}, {270, 10, 20}, {-90, 0, 45}, {90, 0, 0}, {89.999f, 15, 25}, {90.001f, 200, 300},
    };
    for (const auto& in : cases) {
        SCOPED_TRACE(testing::Message() << "euler (" << in.x << ", " << in.y << ", " << in.z << ")");
        glm::quat q = Transform::EulerToQuat(in);
        glm::vec3 out = Transform::QuatToEuler(q);
        ExpectInDegreeRange(out);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(out[i]));
        // Near the lock the split between y and z is free; the turn itself must survive.
        glm::quat back = Transform::EulerToQuat(out);
        // Where the three axes end up fixes the whole rotation, so comparing them needs no
        // agreement on the angles.
        for (glm::vec3 v : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)})
            ExpectVecNear(back * v, q * v, 1e-3f);
    }
}

TEST(TransformEuler, UnnormalisedQuaternionReadsLikeItsUnitForm) {
    glm::quat q = Transform::EulerToQuat({10, 20, 30});
    // Scaling by 3 makes each product of two components 9 times too large, which spoils the angles
    // unless the length is divided out.
    ExpectVecNear(Transform::QuatToEuler(q * 3.0f), {10, 20, 30}, 1e-3f);
    ExpectVecNear(Transform::QuatToEuler(glm::quat(0, 0, 0, 0)), {0, 0, 0});
}

// Members are initialised in the order they are declared: the engine must come first, then the
// objects it creates, then the references taken from them.
class TransformTest : public testing::Test {
protected:
    Engine engine;
    SceneObject* parentObject = engine.CreateObject("parent");
    SceneObject* childObject = engine.CreateObject("child", parentObject);
    Transform& parent = parentObject->GetTransform();
    Transform& child = childObject->GetTransform();

    // Parent at (10, 0, 0), turned a quarter about y, scaled 2: maps local +x to world -z.
    void PlaceParent() {
        parent.SetLocalPosition({10, 0, 0});
        parent.SetLocalEulerAngles({0, 90, 0});
        parent.SetLocalScale({2, 2, 2});
    }
};

TEST_F(TransformTest, SetLocalRotationNormalises) {
    // The w part comes first in this constructor, so this is the identity at twice unit length.
    child.SetLocalRotation(glm::quat(2, 0, 0, 0));
    EXPECT_NEAR(glm::length(child.LocalRotation()), 1.0f, 1e-6f);
    child.SetLocalRotation(Transform::EulerToQuat({0, 0, 90}) * 5.0f);
    ExpectSameRotation(child.LocalRotation(), Transform::EulerToQuat({0, 0, 90}));
    // Nothing to normalise: no rotation rather than NaNs.
    child.SetLocalRotation(glm::quat(0, 0, 0, 0));
    ExpectSameRotation(child.LocalRotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(TransformTest, LocalEulerAnglesRoundTrip) {
    child.SetLocalEulerAngles({350, 10, 0});
    ExpectVecNear(child.LocalEulerAngles(), {350, 10, 0}, 1e-3f);
}

TEST_F(TransformTest, WorldPlacementThroughRotatedScaledParent) {
    PlaceParent();
    child.SetLocalPosition({1, 0, 0});
    child.SetLocalEulerAngles({0, 0, 30});
    child.SetLocalScale({1, 3, 0.5f});

    // The child's (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and then moved by the
    // parent's position to (10, 0, -2).
    ExpectVecNear(child.Position(), {10, 0, -2});
    // Since z is applied first and y last, the child's z 30 followed by the parent's y 90 is
    // exactly the triple (0, 90, 30).
    ExpectSameRotation(child.Rotation(), Transform::EulerToQuat({0, 90, 30}));
    ExpectVecNear(child.EulerAngles(), {0, 90, 30}, 1e-3f);
    ExpectVecNear(child.LossyScale(), {2, 6, 1});
    ExpectVecNear(child.TransformDirection({1, 0, 0}), Transform::EulerToQuat({0, 90, 30}) * glm::vec3(1, 0, 0));
}

TEST_F(TransformTest, LocalToWorldIsParentTimesTranslateRotateScale) {
    PlaceParent();
    child.SetLocalPosition({1, 2, 3});
    child.SetLocalEulerAngles({10, 20, 30});
    child.SetLocalScale({1, 2, 3});
    // With glm's column vectors the rightmost factor acts first: scale, then rotate, then
    // translate. Swapping factors would let the scale stretch the offset or skew the turn.
    glm::mat4 trs = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) *
                    glm::mat4_cast(Transform::EulerToQuat({10, 20, 30})) *
                    glm::scale(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    glm::mat4 expected = parent.LocalToWorldMatrix() * trs;
    glm::mat4 actual = child.LocalToWorldMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], kEps) << "[" << c << "][" << r << "]";
    // Column 3 holds the translation, which is where the child's origin lands in the world.
    ExpectVecNear(child.Position(), glm::vec3(expected[3]));
}

TEST_F(TransformTest, SetPositionUnderParentSolvesTheLocalPosition) {
    PlaceParent();
    // The way back from the world: subtracting the parent's position leaves (0, 0, -2), undoing
    // the turn gives (2, 0, 0), and dividing by the scale gives (1, 0, 0).
    child.SetPosition({10, 0, -2});
    ExpectVecNear(child.LocalPosition(), {1, 0, 0});
    child.SetPosition({3, -4, 5});
    ExpectVecNear(child.Position(), {3, -4, 5});
    // Moving the parent carries the child along.
    parent.SetLocalPosition({0, 0, 0});
    // The parent moved by -10 in x while its turn and scale stayed, so the child's world x goes
    // from 3 to -7.
    ExpectVecNear(child.Position(), {-7, -4, 5});
}

TEST_F(TransformTest, SetRotationUnderParentSolvesTheLocalRotation) {
    PlaceParent();
    child.SetEulerAngles({10, 20, 30});
    ExpectVecNear(child.EulerAngles(), {10, 20, 30}, 1e-3f);
    // The parent's y turn is the outermost one, so it comes off y alone: 20 - 90 = -70, which
    // reads as 290.
    ExpectVecNear(child.LocalEulerAngles(), {10, 290, 30}, 1e-3f);
}

TEST_F(TransformTest, InverseTransformPointUndoesTransformPoint) {
    SceneObject* grandchildObject = engine.CreateObject("grandchild", childObject);
    Transform& grandchild = grandchildObject->GetTransform();
    PlaceParent();
    child.SetLocalPosition({-1, 4, 2});
    child.SetLocalEulerAngles({30, 45, 60});
    child.SetLocalScale({0.5f, 2, 3});
    grandchild.SetLocalPosition({2, 2, 2});
    grandchild.SetLocalEulerAngles({0, 0, 270});
    // The quarter turn swaps x and y between this scale and the child's. The grandchild's local x
    // is stretched by 4 and then by the child's y scale of 2, not by its 0.5, so multiplying the
    // scales component by component would give a wrong inverse.
    grandchild.SetLocalScale({4, 1, 0.25f});

    for (glm::vec3 p : {glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(-3, 7, 11), glm::vec3(100, -50, 0.5f)}) {
        SCOPED_TRACE(testing::Message() << "point (" << p.x << ", " << p.y << ", " << p.z << ")");
        for (const Transform* t : {&parent, &child, &grandchild}) {
            // Both orders are checked, through one, two and three levels, with a wider tolerance
            // because rounding grows with large points and uneven scales.
            ExpectVecNear(t->InverseTransformPoint(t->TransformPoint(p)), p, 1e-3f);
            ExpectVecNear(t->TransformPoint(t->InverseTransformPoint(p)), p, 1e-3f);
        }
    }
    ExpectVecNear(grandchild.TransformPoint({0, 0, 0}), grandchild.Position());
}

TEST_F(TransformTest, ZeroScaleGivesFiniteInverse) {
    // A zero x scale flattens the parent's space, so no true inverse exists and a plain division
    // would give infinity or NaN. The test fixes no particular value, just that the numbers stay
    // finite.
    parent.SetLocalScale({0, 1, 1});
    glm::vec3 p = child.InverseTransformPoint({5, 6, 7});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(p[i])) << "component " << i;
    // Setting a world position has to solve through the same flattened parent.
    child.SetPosition({5, 6, 7});
    glm::vec3 local = child.LocalPosition();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(local[i])) << "component " << i;
}

TEST_F(TransformTest, TransformDirectionIgnoresPositionAndScale) {
    PlaceParent();
    // The uneven scale would change the results if it leaked in. The second direction keeps its
    // length of 2, so the input is not normalised either.
    parent.SetLocalScale({5, 0.1f, 3});
    ExpectVecNear(child.TransformDirection({1, 0, 0}), {0, 0, -1});
    ExpectVecNear(child.TransformDirection({0, 2, 0}), {0, 2, 0});
}

TEST_F(TransformTest, HierarchyGoesThroughTheSceneObjects) {
    SceneObject* leaf = engine.CreateObject("leaf", childObject);
    EXPECT_EQ(parent.Parent(), nullptr);
    EXPECT_EQ(child.Parent(), &parent);
    EXPECT_EQ(parent.ChildCount(), 1u);
    EXPECT_EQ(parent.Child(0), &child);
    // An index past the last child gives null.
    EXPECT_EQ(parent.Child(1), nullptr);
    // The path starts below the transform it is called on, with a slash between levels.
    EXPECT_EQ(parent.Find("child/leaf"), &leaf->GetTransform());
    EXPECT_EQ(parent.Find("child/none"), nullptr);
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
    PlaceParent();
    SceneObject* otherObject = engine.CreateObject("other");
    Transform& other = otherObject->GetTransform();
    other.SetLocalPosition({3, 4, 5});
    other.SetLocalEulerAngles({0, 0, 30});
    other.SetLocalScale({4, 4, 4});

    // Keeping the world placement means solving new local values: the scale becomes 4 / 2 = 2 and
    // the position (-2.5, 2, -3.5).
    ASSERT_TRUE(other.SetParent(&parent, true));
    EXPECT_EQ(other.Parent(), &parent);
    ExpectVecNear(other.Position(), {3, 4, 5});
    ExpectSameRotation(other.Rotation(), Transform::EulerToQuat({0, 0, 30}));
    ExpectVecNear(other.LossyScale(), {4, 4, 4});

    // Now the local values are kept, so without the parent's doubling the object shrinks from 4 to
    // 2 in the world and moves.
    ASSERT_TRUE(other.SetParent(nullptr, false));
    EXPECT_EQ(other.Parent(), nullptr);
    // The local placement under the parent became the root placement.
    ExpectVecNear(other.LocalScale(), {2, 2, 2});
    ExpectVecNear(other.Position(), other.LocalPosition());

    // Hanging the parent below its own child would close a loop, so the call is refused and the
    // parent stays a root.
    EXPECT_FALSE(parent.SetParent(&child));
    EXPECT_EQ(parent.Parent(), nullptr);
}

} // namespace
} // namespace lumbera
