// The ready-made tweens: each moves its property of its target from the value it has to the end value,
// leaving the rest alone, and belongs to its target.
#include "TweenFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <glm/gtc/epsilon.hpp>

namespace lumbera::test {
namespace {

// One row of the table. setUp prepares the object and returns the target, make starts the tween,
// and read fetches the property for comparison with halfway and end. All values are held as four
// floats, so that positions, colours and single numbers fit the same comparison.
struct TargetCase {
    const char* name;
    std::function<Object*(SceneObject&)> setUp; // returns the tween's target
    std::function<TweenHandle(TweenService&, SceneObject&)> make;
    std::function<glm::vec4(SceneObject&)> read;
    glm::vec4 halfway, end;
};

// Pads with 0, which is why the expected vectors of the transform cases end in 0.
glm::vec4 V(const glm::vec3& v) { return {v, 0}; }

TEST_F(TweenTest, ReadyMadeTweensMoveTheirPropertyAndBelongToTheirTarget) {
    // Halfway is the mean of the start and the end, as each tween is run with a linear ease for
    // half of its one second. Single numbers such as an alpha are spread over all four components:
    // the fill goes from 1 to 0.25 and is 0.625 in the middle.
    const TargetCase cases[] = {
        {"LocalMove",
         [](SceneObject& o) {
             // A start other than zero shows that the tween sets out from the value it finds: x
             // goes from 1 to 11 and passes 6.
             o.GetTransform().SetLocalPosition({1, 2, 3});
             return &o.GetTransform();
         },
         [](TweenService& t, SceneObject& o) {
             return t.LocalMove(o.GetTransform(), {11, 12, 13}, 1);
         },
         [](SceneObject& o) { return V(o.GetTransform().LocalPosition()); },
         {6, 7, 8, 0},
         {11, 12, 13, 0}},
        // The toast's rise: local y to an absolute 100 wherever it starts; x and z stay.
        {"LocalMoveY",
         [](SceneObject& o) {
             // From -20 to 100 the middle is 40; taken as an offset, the end would be 80.
             o.GetTransform().SetLocalPosition({5, -20, 7});
             return &o.GetTransform();
         },
         [](TweenService& t, SceneObject& o) { return t.LocalMoveAxis(o.GetTransform(), Axis::Y, 100, 1); },
         [](SceneObject& o) { return V(o.GetTransform().LocalPosition()); },
         {5, 40, 7, 0},
         {5, 100, 7, 0}},
        {"Move (world, under a moved parent)",
         [](SceneObject& o) {
             // The object's local position stays at zero, so it starts at x 100 in the world and
             // passes 105 on the way to 110. An end taken as local would put it at 210.
             o.Parent()->GetTransform().SetLocalPosition({100, 0, 0});
             return &o.GetTransform();
         },
         [](TweenService& t, SceneObject& o) {
             return t.Move(o.GetTransform(), {110, 20, 0}, 1);
         },
         [](SceneObject& o) { return V(o.GetTransform().Position()); },
         {105, 10, 0, 0},
         {110, 20, 0, 0}},
        {"MoveX (world)",
         [](SceneObject& o) {
             // World x goes from 100 to 0. The parent's 1 and 2 give y and z values that have to
             // survive the tween.
             o.Parent()->GetTransform().SetLocalPosition({100, 1, 2});
             return &o.GetTransform();
         },
         [](TweenService& t, SceneObject& o) { return t.MoveAxis(o.GetTransform(), Axis::X, 0, 1); },
         [](SceneObject& o) { return V(o.GetTransform().Position()); },
         {50, 1, 2, 0},
         {0, 1, 2, 0}},
        {"Scale",
         [](SceneObject& o) { return &o.GetTransform(); },
         [](TweenService& t, SceneObject& o) {
             // The object starts at scale 1, so x and y pass 2, and z, whose end equals its start,
             // stays at 1.
             return t.Scale(o.GetTransform(), {3, 3, 1}, 1);
         },
         [](SceneObject& o) { return V(o.GetTransform().LocalScale()); },
         {2, 2, 1, 0},
         {3, 3, 1, 0}},
        {"LocalRotate",
         [](SceneObject& o) { return &o.GetTransform(); },
         [](TweenService& t, SceneObject& o) {
             // Angles are in degrees, and turning about one axis only keeps the angles read back
             // easy to compare.
             return t.LocalRotate(o.GetTransform(), {0, 0, 90}, 1);
         },
         [](SceneObject& o) { return V(o.GetTransform().LocalEulerAngles()); },
         {0, 0, 45, 0},
         {0, 0, 90, 0}},
        {"Rotate (world)",
         [](SceneObject& o) {
             // Starting at 90 and ending at 150 puts the middle at 120; a turn that began at 0
             // would pass 75.
             o.GetTransform().SetEulerAngles({0, 0, 90});
             return &o.GetTransform();
         },
         [](TweenService& t, SceneObject& o) {
             return t.Rotate(o.GetTransform(), {0, 0, 150}, 1);
         },
         [](SceneObject& o) { return V(o.GetTransform().EulerAngles()); },
         {0, 0, 120, 0},
         {0, 0, 150, 0}},
        {"Color",
         [](SceneObject& o) { return o.AddComponent<Image>(); },
         [](TweenService& t, SceneObject& o) {
             // The new image is white and opaque, so green and blue pass 0.5 and alpha, going from
             // 1 to 0.5, passes 0.75.
             return t.Color(*o.GetComponent<Image>(), {1, 0, 0, 0.5f}, 1);
         },
         [](SceneObject& o) { return o.GetComponent<Image>()->Color(); },
         {1, 0.5f, 0.5f, 0.75f},
         {1, 0, 0, 0.5f}},
        {"Fade (graphic)",
         [](SceneObject& o) {
             auto* image = o.AddComponent<Image>();
             // Three different colour channels show that the fade touches alpha alone.
             image->SetColor({0.2f, 0.4f, 0.6f, 1});
             return image;
         },
         [](TweenService& t, SceneObject& o) { return t.Fade(static_cast<Graphic&>(*o.GetComponent<Image>()), 0, 1); },
         [](SceneObject& o) { return o.GetComponent<Image>()->Color(); },
         {0.2f, 0.4f, 0.6f, 0.5f},
         {0.2f, 0.4f, 0.6f, 0}},
        {"Fade (canvas group)", [](SceneObject& o) { return o.AddComponent<CanvasGroup>(); },
         [](TweenService& t, SceneObject& o) { return t.Fade(*o.GetComponent<CanvasGroup>(), 0, 1); },
         [](SceneObject& o) { return glm::vec4(o.GetComponent<CanvasGroup>()->Alpha()); }, glm::vec4(0.5f),
         glm::vec4(0)},
        {"Fill", [](SceneObject& o) { return o.AddComponent<Image>(); },
         [](TweenService& t, SceneObject& o) { return t.Fill(*o.GetComponent<Image>(), 0.25f, 1); },
         [](SceneObject& o) { return glm::vec4(o.GetComponent<Image>()->FillAmount()); }, glm::vec4(0.625f),
         glm::vec4(0.25f)},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* parent = engine.CreateObject("Parent");
        SceneObject* object = engine.CreateObject("Object", parent);
        // setUp has to come before make: it adds the component that make looks up and
        // dereferences, and it sets the value the tween starts from.
        Object* target = c.setUp(*object);
        // Without the linear ease the default one would be three quarters of the way at half the
        // time.
        TweenHandle tween = c.make(tweens, *object).SetEase(Ease::Linear).OnComplete(Note(c.name));
        engine.Step(0.5);
        // The tolerance leaves room for rounding when positions and angles are converted between
        // local and world space.
        EXPECT_TRUE(glm::all(glm::epsilonEqual(c.read(*object), c.halfway, 1e-4f)))
            << "halfway: " << c.read(*object).x << " " << c.read(*object).y << " " << c.read(*object).z << " "
            << c.read(*object).w;
        engine.Step(0.5);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(c.read(*object), c.end, 1e-4f)));
        // The trace is not cleared between cases, so only its last entry belongs to this one.
        EXPECT_EQ(trace.back(), c.name);
        // A second one on the same target ends with it.
        c.make(tweens, *object);
        // The first tween has completed and no longer counts, so the 1 is the tween made just
        // above. The key is the object setUp returned, a transform or a component, and not the
        // scene object that carries it.
        EXPECT_EQ(tweens.KillByTarget(target), 1);
        EXPECT_FALSE(tween.IsActive());
        engine.DestroyImmediate(parent);
    }
}

} // namespace
} // namespace lumbera::test
