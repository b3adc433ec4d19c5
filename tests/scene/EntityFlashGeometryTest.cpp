// A creature's outline tests: the plane tests on vertex lists worked out by hand, and the camera forms on a
// rhombus outline seen by an orthographic camera whose screen maps world (x, y) to ((x + 5) * 100, (y + 5) * 100).
#include "CreatureFixture.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Screen.h"
#include "engine/scene/Transform.h"
#include "scene/EntityFlash.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <stdexcept>
#include <vector>

using namespace lumbera;
namespace entity_flash_geometry_test {

using V = glm::vec3;

// The outline OnCreateBorder(2, 1) makes, in its order forward, bottom, back, top.
const std::vector<V> kRhombus = {{2, 0, 0}, {0, -1, 0}, {-2, 0, 0}, {0, 1, 0}};
// Counter-clockwise from the origin and not closed: the edge from (0, 2) back to (0, 0) is
// implied. Its horizontal edges sit at y 0 and 2 and its verticals at x 0 and 2, which gives the
// cases the rhombus cannot: a point at the height of a whole edge.
const std::vector<V> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

// The checks are non-fatal, so one bad vector reports each wrong component along with its case
// name. The tolerance is absolute: at screen values such as 700 neighbouring floats are about
// 0.00006 apart, so there it allows little more than one rounding step.
void ExpectVec(const V& got, const V& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

TEST(EntityFlashListGeometry, PointInPolygonByCrossingNumber) {
    struct Case {
        const char* what;
        std::vector<V> list;
        V p;
        bool inside;
    };
    // Worked for the back vertex (-2, 0): forward->bottom and bottom->back only reach y 0 with
    // their upper ends and do not count. back->top starts there but crosses at x -2, not right of
    // p; top->forward crosses at x 2. One crossing is odd, so inside. The forward vertex (2, 0)
    // has no crossing strictly to its right, so outside. The two-point line shows that the last
    // point joins back to the first: that edge is crossed twice, and even means outside.
    const std::vector<Case> cases = {
        {"centre", kRhombus, {0, 0, 0}, true},
        {"outside to the right", kRhombus, {3, 0, 0}, false},
        {"z is ignored", kRhombus, {0.5f, 0.2f, 99}, true},
        // At a vertex's height only the edges starting there (lower end) count; their crossing must lie right of p.
        {"forward vertex", kRhombus, {2, 0, 0}, false},
        {"back vertex", kRhombus, {-2, 0, 0}, true},
        {"top vertex: upper end of both edges", kRhombus, {0, 1, 0}, false},
        {"bottom vertex: crossings at p.x do not count", kRhombus, {0, -1, 0}, false},
        {"on a left edge", kRhombus, {-1, 0.5f, 0}, true},
        {"on a right edge", kRhombus, {1, 0.5f, 0}, false},
        // Horizontal edges never count; the verticals decide.
        {"on the bottom edge of a square", kSquare, {1, 0, 0}, true},
        {"on the top edge of a square", kSquare, {1, 2, 0}, false},
        {"left of a square at its bottom", kSquare, {-1, 0, 0}, false},
        {"degenerate: all points the same", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {1, 1, 0}, false},
        {"degenerate: a line", {{0, 0, 0}, {0, 2, 0}}, {-1, 1, 0}, false},
        {"empty list", {}, {0, 0, 0}, false},
    };
    // The query gets a copy so that its size can be compared afterwards. The point test must leave
    // the caller's list alone, unlike the segment and reflection tests, which append to it.
    for (const Case& c : cases) {
        std::vector<V> list = c.list;
        EXPECT_EQ(EntityFlash::PolygonIsContainPoint(c.p, list), c.inside) << c.what;
        EXPECT_EQ(list.size(), c.list.size()) << c.what << ": the list is not changed";
    }
}

// A crossing counts only if the ends of each segment lie strictly on opposite sides of the other.
// As soon as one end lies on the other's line, the answer is false. The list queries rely on this:
// the zero-length edge made by closing a list twice can never count.
TEST(EntityFlashListGeometry, OnlyProperCrossingsCount) {
    struct Case {
        const char* what;
        V p1, p2, p3, p4;
        bool crosses;
    };
    const std::vector<Case> cases = {
        {"an X", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true},
        {"z is ignored", {0, 0, 5}, {2, 2, -5}, {0, 2, 0}, {2, 0, 9}, true},
        {"touching end to end", {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, false},
        {"an end on the other segment", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, false},
        {"collinear and overlapping", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false},
        {"parallel", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, false},
        {"stopping short of the other", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, false},
        {"a zero-length first segment", {1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {2, 1, 0}, false},
        {"a zero-length second segment", {0, 0, 0}, {2, 2, 0}, {1, 1, 0}, {1, 1, 0}, false},
    };
    // Swapping the two segments must not change the answer, so a caller may pass the outline edge
    // or the query segment first.
    for (const Case& c : cases) {
        EXPECT_EQ(EntityFlash::LineIntersectsSegment(c.p1, c.p2, c.p3, c.p4), c.crosses) << c.what;
        EXPECT_EQ(EntityFlash::LineIntersectsSegment(c.p3, c.p4, c.p1, c.p2), c.crosses) << c.what << " (swapped)";
    }
}

TEST(EntityFlashListGeometry, SegmentAgainstAListClosesTheListInPlace) {
    struct Case {
        const char* what;
        V start, end;
        bool crosses;
    };
    // The outline is crossed at (-1, 0.5) and (1, 0.5) in the first case. The vertex case runs
    // along x + y = 2 and meets the rhombus only at (2, 0), an end of two edges, so neither
    // counts. False therefore does not mean that the segment is clear of the outline: one wholly
    // inside also gives false, and a caller who cares has to ask the point query as well.
    const std::vector<Case> cases = {
        {"through two edges", {-3, 0.5f, 0}, {3, 0.5f, 0}, true},
        {"from inside out", {0, 0, 0}, {0.5f, 3, 0}, true},
        {"wholly inside", {-0.5f, 0, 0}, {0.5f, 0, 0}, false},
        {"through the forward vertex only", {3, -1, 0}, {1, 1, 0}, false},
        {"along an edge", {4, 1, 0}, {-2, -2, 0}, false},
        {"a point", {0, 0, 0}, {0, 0, 0}, false},
    };
    // A fresh copy of the rhombus for each case, because every call adds a point: 4 points become
    // 5, then 6.
    for (const Case& c : cases) {
        std::vector<V> list = kRhombus;
        EXPECT_EQ(EntityFlash::PolygonIsContainLine(c.start, c.end, list), c.crosses) << c.what;
        ASSERT_EQ(list.size(), 5u) << c.what;
        // The appended point is a copy of the first vertex, which turns the implied last edge
        // top->forward into an ordinary pair of neighbours in the list.
        EXPECT_EQ(list.back(), list.front()) << c.what;
        // Again with the list already closed: one more copy, a zero-length edge, the same answer.
        EXPECT_EQ(EntityFlash::PolygonIsContainLine(c.start, c.end, list), c.crosses) << c.what;
        EXPECT_EQ(list.size(), 6u) << c.what;
    }
    // With no first vertex there is nothing to close the list with, so both queries throw instead
    // of answering "no crossing". The point test differs: it answers false for an empty list.
    std::vector<V> empty;
    EXPECT_THROW(EntityFlash::PolygonIsContainLine({0, 0, 0}, {1, 1, 0}, empty), std::out_of_range);
    EXPECT_THROW(EntityFlash::getPolygonReflection({0, 0, 0}, {1, 1, 0}, 1, empty), std::out_of_range);
}

// Edges are tried as forward->bottom, bottom->back, back->top, top->forward, and the first proper
// crossing decides. The edge direction e enters the formula twice, so its sign does not matter.
// For the right-to-left case at y 0.5, back->top gives (-0.6, -0.8), while the nearer top->forward
// would give (-0.6, 0.8); the sign of y tells which edge was used. Without a crossing the result
// is the zero vector, which callers must not take for a direction.
TEST(EntityFlashListGeometry, ReflectionOffTheFirstCrossedEdgeInListOrder) {
    struct Case {
        const char* what;
        V start, end;
        V reflected;
    };
    // Edge back->top runs along (2, 1)/sqrt(5): (1, 0) comes back as 2(e.d)e - d = (0.6, 0.8).
    const std::vector<Case> cases = {
        {"left to right through back->top and top->forward", {-3, 0.5f, 0}, {3, 0.5f, 0}, {0.6f, 0.8f, 0}},
        // The edge nearer the start (top->forward) comes later in the order: back->top still decides.
        {"right to left, list order not distance", {3, 0.5f, 0}, {-3, 0.5f, 0}, {-0.6f, -0.8f, 0}},
        {"right to left below: forward->bottom first", {3, -0.5f, 0}, {-3, -0.5f, 0}, {-0.6f, -0.8f, 0}},
        {"straight up, off forward->bottom", {1, -2, 0}, {1, 2, 0}, {0.8f, -0.6f, 0}},
        {"no crossing", {-0.5f, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}},
        {"through a vertex only", {3, -1, 0}, {1, 1, 0}, {0, 0, 0}},
        {"a degenerate segment", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Both radii expect the same vector: the radius has no influence on which edge is chosen
        // or on the result.
        for (float radius : {0.0f, 100.0f}) {
            std::vector<V> list = kRhombus;
            ExpectVec(EntityFlash::getPolygonReflection(c.start, c.end, radius, list), c.reflected, c.what);
            EXPECT_EQ(list.size(), 5u) << c.what;
            // The second call sees the list already closed. The extra zero-length edge must
            // neither be chosen nor divide by its own length.
            ExpectVec(EntityFlash::getPolygonReflection(c.start, c.end, radius, list), c.reflected, c.what);
        }
    }
    // The direction is normalised in all three components.
    std::vector<V> list = kRhombus;
    // The direction (6, 0, 6) normalises to (0.707, 0, 0.707). The edge has no z, so the
    // reflection just negates that part, giving z -0.707, and the length stays 1. The crossing
    // itself is still decided in x and y alone.
    const V r = EntityFlash::getPolygonReflection({-3, 0.5f, 0}, {3, 0.5f, 6}, 0, list);
    EXPECT_NEAR(glm::length(r), 1.0f, 1e-5);
    EXPECT_NEAR(r.z, -std::sqrt(0.5f), 1e-5);
}

// The rhombus creature "Fish" at the origin and the camera "Main Camera" on a 1000 x 1000 screen.
struct FlashScene {
    // Takes the engine from outside so that both the fixture and a test with its own engine per
    // case can build the same scene. It keeps only a reference, so the engine must outlive it. The
    // square screen makes the aspect 1, and size 5 shows 10 units over 1000 pixels; from z -10 the
    // outline lies at depth 10.
    explicit FlashScene(Engine& e) : engine(e) {
        engine.Singleton<Screen>().SetSize(1000, 1000);
        SceneObject* eye = engine.CreateObject("Main Camera");
        eye->GetTransform().SetPosition({0, 0, -10});
        camera = eye->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5);
        fish = engine.CreateObject("Fish");
        flash = fish->AddComponent<EntityFlash>();
        flash->OnCreateBorder(2, 1);
    }

    Engine& engine;
    Camera* camera = nullptr;
    SceneObject* fish = nullptr;
    EntityFlash* flash = nullptr;
};

class EntityFlashCameraTest : public test::CreatureFixture {
protected:
    // Must stay declared before the three shortcuts below: members are initialised in declaration
    // order, and they copy their pointers out of it.
    FlashScene scene{engine};
    Camera* camera = scene.camera;
    SceneObject* fish = scene.fish;
    EntityFlash* flash = scene.flash;
};

TEST_F(EntityFlashCameraTest, OutlineIsFourNamedChildrenThatFollowTheCreature) {
    ASSERT_EQ(flash->BorderTransform.size(), 4u);
    const char* names[] = {"forward", "bottom", "back", "top"};
    for (size_t i = 0; i < 4; ++i) {
        Transform* t = flash->BorderTransform[i].Get();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetSceneObject().Name(), names[i]);
        EXPECT_EQ(t->GetSceneObject().Parent(), fish);
    }
    // Asked before Border is examined, since Border is compared with the projection that a query
    // works from. A point query leaves it at four points, not closed.
    EXPECT_TRUE(flash->PolygonIsContainScenePoint(500, 500, *camera));
    const std::vector<V> projected = {{700, 500, 10}, {500, 400, 10}, {300, 500, 10}, {500, 600, 10}};
    ASSERT_EQ(flash->Border.size(), 4u);
    for (size_t i = 0; i < 4; ++i) ExpectVec(flash->Border[i], projected[i], names[i]);

    // Turned a quarter round and moved: the long axis now runs along y around (3, 0).
    fish->GetTransform().SetPosition({3, 0, 0});
    fish->GetTransform().SetLocalEulerAngles({0, 0, 90});
    // The outline points are now at (3, 2), (4, 0), (3, -2) and (2, 0). (3, 1.5) is inside only
    // because of the turn, (4.5, 0) would be inside without it, and (0, 0) is inside only where
    // the creature used to be.
    EXPECT_TRUE(flash->PolygonIsContainPoint(V(3, 1.5f, 0), *camera));
    EXPECT_FALSE(flash->PolygonIsContainPoint(V(4.5f, 0, 0), *camera));
    EXPECT_FALSE(flash->PolygonIsContainPoint(V(0, 0, 0), *camera));

    // A second call appends four more points.
    flash->OnCreateBorder(1, 1);
    EXPECT_EQ(flash->BorderTransform.size(), 8u);
    EXPECT_EQ(fish->ChildCount(), 8u);
}

// A point is inside the rhombus when |x| / 2 + |y| < 1. (0.5, 0.25) gives 0.5 and its z of 3
// changes only the depth; (1.5, 0.5) gives 1.25 and is outside, although a box around the outline
// would contain it.
TEST_F(EntityFlashCameraTest, PointQueriesProjectThroughTheCamera) {
    SceneObject* shot = engine.CreateObject("Shot");
    shot->GetTransform().SetPosition({0.5f, 0.25f, 3});
    EXPECT_TRUE(flash->PolygonIsContainPoint(*shot, *camera));
    shot->GetTransform().SetPosition({1.5f, 0.5f, 0});
    EXPECT_FALSE(flash->PolygonIsContainPoint(*shot, *camera));
    EXPECT_TRUE(flash->PolygonIsContainPoint(V(0, 0, 0), *camera));
    // Screen points are taken as they are.
    EXPECT_TRUE(flash->PolygonIsContainScenePoint(V(650, 500, 0), *camera));
    // Pixel (650, 550) is world (1.5, 0.5), outside as above, while (650, 500) is world (1.5, 0)
    // and inside.
    EXPECT_FALSE(flash->PolygonIsContainScenePoint(650, 550, *camera));
    EXPECT_FALSE(flash->PolygonIsContainScenePoint(V(0, 0, 0), *camera)) << "world origin as a screen point";
}

TEST_F(EntityFlashCameraTest, SegmentAndReflectionInScreenSpace) {
    EXPECT_TRUE(flash->PolygonIsContainLine(V(-3, 0.5f, 0), V(3, 0.5f, 0), *camera));
    EXPECT_EQ(flash->Border.size(), 5u) << "projected and closed";
    EXPECT_FALSE(flash->PolygonIsContainLine(V(-0.5f, 0, 0), V(0.5f, 0, 0), *camera)) << "wholly inside";
    // Each query projects into an emptied Border before closing it. If it only appended, the count
    // would grow with each call and old positions would remain as edges.
    EXPECT_EQ(flash->Border.size(), 5u) << "refilled, not grown";
    EXPECT_FALSE(flash->PolygonIsContainLine(V(3, -1, 0), V(1, 1, 0), *camera)) << "through a vertex";

    // The world vector from the list tests comes back unchanged because the camera scales x and y
    // equally, 100 pixels a unit, without turning them.
    ExpectVec(flash->CalculateReflection(V(-3, 0.5f, 0), V(3, 0.5f, 0), 0.5f, *camera), {0.6f, 0.8f, 0}, "ahead");
    ExpectVec(flash->CalculateReflection(V(3, -1, 0), V(1, 1, 0), 0.5f, *camera), {0, 0, 0}, "vertex");
    // Depths take part: start 9, end 11 in front of the camera.
    const V r = flash->CalculateReflection(V(-3, 0.5f, -1), V(3, 0.5f, 1), 0, *camera);
    // In screen space x and y are pixels but z is depth in world units, so the six units across
    // weigh 600 against a depth change of 2. The edge is back->top, from (300, 500) to (500, 600)
    // at equal depth, hence the reflected z is just the negated one.
    const V d = glm::normalize(V(600, 0, 2));
    const V e = glm::normalize(V(200, 100, 0));
    ExpectVec(r, 2 * glm::dot(e, d) * e - d, "with depth");
    EXPECT_LT(r.z, 0);
}

TEST_F(EntityFlashCameraTest, FishingAreaIsTheMiddleOfTheViewportEdgesIncluded) {
    EXPECT_TRUE(flash->CalculateFishingArea(*camera));
    fish->GetTransform().SetPosition({40, 40, 0});
    EXPECT_FALSE(flash->CalculateFishingArea(*camera)) << "far away";

    // A camera whose viewport is world + 0.5 in x and y, computed without rounding, and an outline reaching 0.5
    // each way, so one point at a time comes near an edge while the others lie outside the viewport.
    camera->SetOrthographicSize(0.5f);
    // One outline point within the area is enough. With the creature at x 0.95 the back point
    // lands on viewport x 0.95, while forward lands on 1.95 and top and bottom on x 1.45.
    SceneObject* small = engine.CreateObject("Small");
    EntityFlash& f = *small->AddComponent<EntityFlash>();
    f.OnCreateBorder(0.5f, 0.5f);
    const float belowTop = 0.95f - 1.0f; // exact in float: the top point (y + 0.5) on viewport y 0.95
    struct Case {
        const char* what;
        glm::vec3 position;
        bool inside;
    };
    // The "just past it" cases move by a single float step, 2^-24 for values between 0.5 and 1, so
    // they tell an inclusive comparison from a strict one. The positions undo the point's offset:
    // for the forward point, 0.0501 - 1 + 0.5 + 0.5 is 0.0501 again.
    const std::vector<Case> cases = {
        {"back point (x - 0.5) at viewport x 0.95", {0.95f, 0, 0}, true},
        {"just past it", {std::nextafter(0.95f, 1.0f), 0, 0}, false},
        {"top point at viewport y 0.95", {0, belowTop, 0}, true},
        {"just past it", {0, belowTop + std::ldexp(1.0f, -24), 0}, false},
        // Near the lower edges the projection rounds; a little inside and outside.
        {"forward point (x + 0.5) at viewport x 0.0501", {0.0501f - 1.0f, 0, 0}, true},
        {"forward point at viewport x 0.0499", {0.0499f - 1.0f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        small->GetTransform().SetPosition(c.position);
        EXPECT_EQ(f.CalculateFishingArea(*camera), c.inside) << c.what;
    }
}

// Outlines stay projected between queries: any change they depend on must show in the next query.
TEST(EntityFlashOutlineProjection, AChangeBetweenTwoQueriesShowsInTheSecond) {
    using Change = Camera* (*)(FlashScene&);
    struct Case {
        const char* what;
        Change change; // returns the camera to ask with
    };
    // Each change must put pixel (650, 520) outside, or stale points would go unnoticed. Zoomed
    // out, a unit is 25 pixels and the pixel means world (6, 0.8). On the larger screen it means
    // (-1.75, -2.4). Without the top point the outline is a triangle with nothing above y 0.
    const Case cases[] = {
        {"creature moved",
         [](FlashScene& t) {
             t.fish->GetTransform().SetPosition({0, 3, 0});
             return t.camera;
         }},
        {"creature turned",
         [](FlashScene& t) {
             t.fish->GetTransform().SetLocalEulerAngles({0, 0, 90});
             return t.camera;
         }},
        {"outline point moved",
         [](FlashScene& t) {
             t.flash->BorderTransform[0]->SetLocalPosition({1, 0, 0});
             return t.camera;
         }},
        {"outline point destroyed",
         [](FlashScene& t) {
             t.engine.DestroyImmediate(&t.flash->BorderTransform[3]->GetSceneObject());
             return t.camera;
         }},
        {"camera moved",
         [](FlashScene& t) {
             t.camera->GetTransform().SetPosition({0, 3, -10});
             return t.camera;
         }},
        {"camera zoomed out",
         [](FlashScene& t) {
             t.camera->SetOrthographicSize(20);
             return t.camera;
         }},
        {"screen resized",
         [](FlashScene& t) {
             t.engine.Singleton<Screen>().SetSize(2000, 2000);
             return t.camera;
         }},
        {"another camera",
         [](FlashScene& t) {
             SceneObject* eye = t.engine.CreateObject("Side Camera");
             eye->GetTransform().SetPosition({3, 0, -10});
             Camera* side = eye->AddComponent<Camera>();
             side->SetOrthographic(true);
             side->SetOrthographicSize(5);
             return side;
         }},
    };
    const glm::vec2 screen{650, 520}; // world (1.5, 0.2): inside the rhombus as first seen
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine per case, because the changes last: a resized screen or a destroyed point
        // would carry over into the next one.
        Engine own;
        FlashScene t(own);
        // This first query is the one whose projection could go stale, so it has to run before the
        // change. It is an ASSERT because a pixel that starts outside would make the later false
        // answer prove nothing.
        ASSERT_TRUE(t.flash->PolygonIsContainScenePoint(screen.x, screen.y, *t.camera));
        Camera* asked = c.change(t);
        EXPECT_FALSE(t.flash->PolygonIsContainScenePoint(screen.x, screen.y, *asked));
        // Projects the surviving points afresh, in outline order, and compares exactly. This also
        // catches a stale point that happens not to alter the inside answer.
        std::vector<V> direct;
        for (const Ref<Transform>& p : t.flash->BorderTransform)
            if (p) direct.push_back(asked->WorldToScreenPoint(p->Position()));
        EXPECT_EQ(t.flash->Border, direct);
    }
}

// Point and area queries have a natural answer for no outline, false. The segment and reflection
// queries need a first vertex to close the outline and throw, just as the list forms do.
TEST_F(EntityFlashCameraTest, AnEmptyOutlineAnswersFalseOrRefuses) {
    SceneObject* bare = engine.CreateObject("Bare");
    EntityFlash& f = *bare->AddComponent<EntityFlash>();
    EXPECT_FALSE(f.CalculateFishingArea(*camera));
    EXPECT_FALSE(f.PolygonIsContainPoint(V(0, 0, 0), *camera));
    EXPECT_FALSE(f.PolygonIsContainScenePoint(500, 500, *camera));
    EXPECT_THROW(f.PolygonIsContainLine(V(-3, 0, 0), V(3, 0, 0), *camera), std::out_of_range);
    EXPECT_THROW(f.CalculateReflection(V(-3, 0, 0), V(3, 0, 0), 0, *camera), std::out_of_range);
}

TEST_F(EntityFlashCameraTest, ScriptsReachEveryOverload) {
    StartScripts();
    // The order of the calls matters. The same table goes through the list forms in turn, so its
    // length records what each one did to it: 4 after the point test, 5 after the segment test, 6
    // after the reflection. The freeze comes before the hit, and a hit on a frozen creature
    // changes nothing, so that last call only shows that it can be reached from a script.
    Lua(R"lua(
        local fish = SceneObject.Find("Fish"):GetComponent("EntityFlash")
        local cam = SceneObject.Find("Main Camera"):GetComponent("Camera")
        local shot = SceneObject.New("ScriptShot")
        shot.transform.position = Vector3.New(0.5, 0.25, 0)
        byObject = fish:PolygonIsContainPoint(shot, cam)
        byWorld = fish:PolygonIsContainPoint(Vector3.New(1.5, 0.5, 0), cam)
        local list = { Vector3.New(2, 0, 0), Vector3.New(0, -1, 0), Vector3.New(-2, 0, 0), Vector3.New(0, 1, 0) }
        byList = fish:PolygonIsContainPoint(Vector3.New(-2, 0, 0), list)
        listKept = #list
        byScreen = fish:PolygonIsContainScenePoint(Vector3.New(650, 500, 0), cam)
        byXY = fish:PolygonIsContainScenePoint(650, 550, cam)
        lineWorld = fish:PolygonIsContainLine(Vector3.New(-3, 0.5, 0), Vector3.New(3, 0.5, 0), cam)
        lineList = fish:PolygonIsContainLine(Vector3.New(-3, 0.5, 0), Vector3.New(3, 0.5, 0), list)
        afterLine = #list .. ":" .. list[5].x .. "," .. list[5].y
        local r = fish:getPolygonReflection(Vector3.New(-3, 0.5, 0), Vector3.New(3, 0.5, 0), 1, list)
        reflected = string.format("%.3f,%.3f", r.x, r.y)
        afterReflection = #list
        local c = fish:CalculateReflection(Vector3.New(-3, 0.5, 0), Vector3.New(3, 0.5, 0), 1, cam)
        calculated = string.format("%.3f,%.3f", c.x, c.y)
        crossing = fish:LineIntersectsSegment(Vector3.New(0, 0, 0), Vector3.New(2, 2, 0), Vector3.New(0, 2, 0), Vector3.New(2, 0, 0))
        fishing = fish:CalculateFishingArea(cam)
        fish:OnCreateBorder(1, 1)
        fish:OnFlashFreeze(true)
        fish:OnFlashRedColor()
    )lua");
    EXPECT_EQ(Global("byObject"), "true");
    EXPECT_EQ(Global("byWorld"), "false");
    EXPECT_EQ(Global("byList"), "true");
    EXPECT_EQ(Global("listKept"), "4");
    EXPECT_EQ(Global("byScreen"), "true");
    EXPECT_EQ(Global("byXY"), "false");
    EXPECT_EQ(Global("lineWorld"), "true");
    EXPECT_EQ(Global("lineList"), "true");
    // The point added on the C++ side is written back to the script's own table: list[5] is the
    // forward vertex (2, 0).
    EXPECT_EQ(Global("afterLine"), "5:2,0");
    EXPECT_EQ(Global("reflected"), "0.600,0.800");
    EXPECT_EQ(Global("afterReflection"), "6");
    EXPECT_EQ(Global("calculated"), "0.600,0.800");
    EXPECT_EQ(Global("crossing"), "true");
    EXPECT_EQ(Global("fishing"), "true");
    // Four points from the scene's setup plus four from the script's OnCreateBorder.
    EXPECT_EQ(flash->BorderTransform.size(), 8u);
    EXPECT_TRUE(flash->FlashFreeze);

    // Caller errors reach the script.
    EXPECT_NE(ErrorOf(R"(SceneObject.Find("Fish"):GetComponent("EntityFlash"):getPolygonReflection(
                  Vector3.New(0, 0, 0), Vector3.New(1, 1, 0), 1, {}))")
                  .find("vertex list is empty"),
              std::string::npos);
    // A nil in place of the camera or list must raise an error, not pass for an empty outline and
    // answer false.
    EXPECT_NE(
        ErrorOf(
            R"(SceneObject.Find("Fish"):GetComponent("EntityFlash"):PolygonIsContainPoint(Vector3.New(0, 0, 0), nil))"),
        "");
}

} // namespace entity_flash_geometry_test
