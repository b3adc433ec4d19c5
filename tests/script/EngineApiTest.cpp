// The engine types' script API, driven from Lua against a real engine.
#include "script/binding/EngineApi.h"

#include "BindingTestFixture.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Transform.h"

namespace lumbera::script::test {
namespace {

class EngineApiTest : public BindingTest {
protected:
    // near and nearV are globals so that later chunks can call them. The tolerance of 1e-4 absorbs
    // rounding where an exact == could fail.
    void SetUp() override {
        Open(RegisterEngineApi);
        Run(R"lua(
            function near(a, b) return math.abs(a - b) < 1e-4 end
            function nearV(a, b) return near(a.x, b.x) and near(a.y, b.y) and near(a.z, b.z) end
        )lua");
    }
};

// Component classes bound by other folders, before or after the engine's own classes, or not bound at all.
class EarlyGadget : public Component {
    LUMBERA_TYPE(EarlyGadget, Component)
public:
    using Component::Component;
    int Level() const { return 1; }
};
class LateGadget : public EarlyGadget {
    LUMBERA_TYPE(LateGadget, EarlyGadget)
public:
    using EarlyGadget::EarlyGadget;
};
class UnboundGadget : public Component {
    LUMBERA_TYPE(UnboundGadget, Component)
public:
    using Component::Component;
};

// Has no SetUp of its own, since the order of registrations is what the test examines and it opens
// the state itself.
class EngineApiComponents : public BindingTest {};

TEST_F(EngineApiComponents, EveryComponentClassHasNameAndGameObject) {
    // EarlyGadget is registered before the engine's classes, LateGadget after them, and
    // UnboundGadget not at all. All three must end up with the members common to components,
    // whatever the order.
    Open([](lua_State* L) {
        Class<EarlyGadget>(L, "EarlyGadget").Property<&EarlyGadget::Level>("level");
        RegisterEngineApi(L);
        Class<LateGadget>(L, "LateGadget");
    });
    SceneObject* o = engine.CreateObject("Holder");
    SetGlobal("early", o->AddComponent<EarlyGadget>());
    SetGlobal("late", o->AddComponent<LateGadget>());
    SetGlobal("unbound", o->AddComponent<UnboundGadget>());
    SetGlobal("holder", o);
    // A component's name is that of its object, so renaming through late shows in holder and
    // unbound as well. holder.transform is in the list to hold an engine class to the same rule.
    // late.level is 1 through EarlyGadget's binding.
    Run(R"lua(
        for _, c in ipairs({early, late, unbound, holder.transform}) do
            assert(c.name == "Holder" and c.gameObject == holder and c.transform == holder.transform, c.name)
            assert(c.enabled)
        end
        assert(early.level == 1 and late.level == 1)
        late.name = "Renamed"
        assert(holder.name == "Renamed" and unbound.name == "Renamed")
    )lua");
}

TEST_F(EngineApiTest, CreateFindAndDestroyAtTheEndOfTheFrame) {
    // Destroy takes effect later: the object and its child still answer in the same chunk. The
    // globals doomed and doomedKid carry the references past the end of the chunk, where the
    // locals are gone, for the checks after the step.
    Run(R"lua(
        local root = SceneObject.New("root")
        local kid = SceneObject.New("kid")
        kid.transform:SetParent(root.transform)
        assert(SceneObject.Find("root/kid") == kid and SceneObject.Find("root") == root)
        assert(SceneObject.Find("nope") == nil)
        root.name = "top"
        assert(SceneObject.Find("top/kid") == kid and root.name == "top")
        SceneObject.Destroy(root)
        assert(root.name == "top" and kid.activeSelf, "alive until the end of the frame")
        doomed, doomedKid = root, kid
    )lua");
    // Ending the frame carries out the destruction, and it takes the child along, though Destroy
    // named only the root.
    engine.Step(0.02);
    EXPECT_EQ(engine.Find("top"), nullptr);
    EXPECT_EQ(ErrorOf("local n = doomed.name"), "test:1: SceneObject.name: attempt to use a destroyed SceneObject");
    EXPECT_EQ(ErrorOf("doomedKid:SetActive(false)"),
              "test:1: SceneObject:SetActive: attempt to use a destroyed SceneObject");
    Run("SceneObject.Destroy(doomed) SceneObject.Destroy(nil) assert(SceneObject.Find('top') == nil)");
}

TEST_F(EngineApiTest, SceneObjectMembers) {
    // Turning o off leaves the child's own flag on but makes it inactive in the hierarchy.
    // GetComponent also matches a base class name, so "Component" finds the transform. Instantiate
    // copies the children too, which is why the copy has a "kid".
    Run(R"lua(
        local o = SceneObject.New("thing")
        assert(SceneObject.New().name == "New Object")
        o.layer = 5
        assert(o.layer == 5 and o.activeSelf and o.activeInHierarchy)
        local kid = SceneObject.New("kid")
        kid.transform.parent = o.transform
        o:SetActive(false)
        assert(not o.activeSelf and kid.activeSelf and not kid.activeInHierarchy)
        assert(o:GetComponent("Transform") == o.transform and o:GetComponent("Component") == o.transform)
        assert(o:GetComponent("Nope") == nil)
        local copy = SceneObject.Instantiate(o)
        assert(copy ~= o and copy.name == "thing" and copy.transform.childCount == 1)
        assert(copy.transform:GetChild(0).gameObject.name == "kid")
    )lua");
    // A missing argument and an explicit nil are both refused but reported apart, as "no value"
    // and "nil"; neither counts as false.
    const std::pair<const char*, const char*> cases[] = {
        {"SceneObject.New('x'):SetActive()",
         "test:1: SceneObject:SetActive: argument 1 must be a boolean, got no value"},
        {"SceneObject.New('x'):SetActive(nil)", "test:1: SceneObject:SetActive: argument 1 must be a boolean, got nil"},
        {"SceneObject.New('x').activeSelf = false", "test:1: SceneObject.activeSelf is read-only"},
        {"SceneObject.New('x'):Fly()", "test:1: SceneObject has no member 'Fly'"},
        {"SceneObject.Instantiate(nil)", "test:1: SceneObject.Instantiate: argument 1 must be a SceneObject, got nil"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(ErrorOf(code), expected) << code;
}

TEST_F(EngineApiTest, AddComponentByName) {
    // The RectTransform takes the plain transform's place at once, so old becomes a dead
    // reference, kept in the global stale for the check after the chunk. With pivot (0, 0) the
    // rectangle starts at its own origin, giving x and y of 0 with the size 200 by 100.
    Run(R"lua(
        local o = SceneObject.New("ui")
        local old = o.transform
        local rect = o:AddComponent("RectTransform")
        assert(rect == o.transform and rect ~= old, "a UI rectangle replaces the plain transform")
        assert(rect.gameObject == o and rect.enabled)
        rect.sizeDelta = Vector2.New(200, 100)
        rect.pivot = Vector2.New(0, 0)
        rect.anchoredPosition = Vector2.New(10, 20)
        local r = rect.rect
        assert(r.x == 0 and r.y == 0 and r.width == 200 and r.height == 100)
        assert(rect.anchoredPosition == Vector2.New(10, 20) and rect.anchoredPosition3D.z == 0)
        assert(o:AddComponent("Nope") == nil)
        stale = old
    )lua");
    // An unknown component name is not a script error: AddComponent returns nil and logs, so the
    // chunk runs on to set stale.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to add component 'Nope' to 'ui': unknown component type"));
    EXPECT_EQ(ErrorOf("local p = stale.localPosition"),
              "test:1: Transform.localPosition: attempt to use a destroyed Transform");
}

TEST_F(EngineApiTest, TransformPropertiesRoundTrip) {
    // Values read back as they were stored are compared with ==, those that pass through a
    // rotation or a parent with nearV. kid.lossyScale stays one under a parent scaled by 2 because
    // assigning parent keeps the world placement.
    Run(R"lua(
        local t = SceneObject.New("a").transform
        t.localPosition = Vector3.New(1, 2, 3)
        t.localScale = Vector3.New(2, 2, 2)
        t.localEulerAngles = Vector3.New(0, 90, 0)
        assert(t.localPosition == Vector3.New(1, 2, 3) and t.localScale == Vector3.New(2, 2, 2))
        assert(nearV(t.localEulerAngles, Vector3.New(0, 90, 0)) and nearV(t.eulerAngles, Vector3.New(0, 90, 0)))
        local kid = SceneObject.New("b").transform
        kid.parent = t
        assert(kid.parent == t and t.childCount == 1 and t:GetChild(0) == kid and t:Find("b") == kid)
        kid.position = Vector3.New(5, 0, 0)
        assert(nearV(kid.position, Vector3.New(5, 0, 0)) and nearV(kid.lossyScale, Vector3.one))
        assert(nearV(t:TransformPoint(t:InverseTransformPoint(Vector3.New(7, 8, 9))), Vector3.New(7, 8, 9)))
    )lua");
    // With no children, even index 0 is out of range. In the last case the transform is both the
    // one moved and the target, so 'x' appears twice in the message.
    const std::pair<const char*, const char*> cases[] = {
        {"SceneObject.New('x').transform:GetChild(0)",
         "test:1: Transform:GetChild: index 0 is out of range (0 children)"},
        {"SceneObject.New('x').transform.localPosition = 3",
         "test:1: Transform.localPosition: value must be a Vector3, got number 3"},
        {"local t = SceneObject.New('x').transform; t:SetParent(t)",
         "test:1: Transform:SetParent: cannot move 'x' under itself or its descendant 'x'"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(ErrorOf(code), expected) << code;
}

TEST_F(EngineApiTest, SetParentKeepsWorldOrLocalPlacement) {
    // With true the world place is kept: x 1 under a parent at 10 scaled by 2 gives local (1 - 10)
    // / 2 = -4.5. With false the local place is kept: local 1 gives world 10 + 2 * 1 = 12.
    // Assigning nil to parent keeps the world place, so moved stays at 12.
    Run(R"lua(
        local parent = SceneObject.New("parent").transform
        parent.position = Vector3.New(10, 0, 0)
        parent.localScale = Vector3.New(2, 2, 2)
        local kept = SceneObject.New("kept").transform
        kept.position = Vector3.New(1, 0, 0)
        kept:SetParent(parent, true)
        assert(nearV(kept.position, Vector3.New(1, 0, 0)) and nearV(kept.localPosition, Vector3.New(-4.5, 0, 0)))
        local moved = SceneObject.New("moved").transform
        moved.position = Vector3.New(1, 0, 0)
        moved:SetParent(parent, false)
        assert(nearV(moved.localPosition, Vector3.New(1, 0, 0)) and nearV(moved.position, Vector3.New(12, 0, 0)))
        moved.parent = nil
        assert(moved.parent == nil and nearV(moved.position, Vector3.New(12, 0, 0)))
    )lua");
}

TEST_F(EngineApiTest, SetParentUnderAParentBeingDestroyedLeavesTheObjectWhereItWas) {
    // old is due for destruction but still alive when the moves are tried, once through the method
    // and once through the property, hence the two warnings. Had the child ended up under Old, it
    // would have been destroyed with it at the step below.
    Run(R"lua(
        local old = SceneObject.New("Old")
        survivor = SceneObject.New("Child")
        SceneObject.Destroy(old)
        survivor.transform:SetParent(old.transform)
        survivor.transform.parent = old.transform
        assert(survivor.transform.parent == nil)
    )lua");
    engine.Step(0.02);
    Run("assert(survivor.name == 'Child' and SceneObject.Find('Child') == survivor)");
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "SetParent: 'Child' cannot move under 'Old': that parent is being destroyed"));
}

TEST_F(EngineApiTest, ValueTypes) {
    // Multiplication takes the number on either side. Left-out arguments have defaults: z is 0 and
    // a colour's alpha is 1. Strings such as "(1, 2, 3)" put a parenthesis before a quote, which
    // is why the raw string needs its own delimiter.
    Run(R"lua(
        local a, b = Vector3.New(1, 2, 3), Vector3.New(1, 1, 1)
        assert(a + b == Vector3.New(2, 3, 4) and a - b == Vector3.New(0, 1, 2))
        assert(a * 2 == Vector3.New(2, 4, 6) and 2 * a == a * 2 and a / 2 == Vector3.New(0.5, 1, 1.5))
        assert(-a == Vector3.New(-1, -2, -3) and Vector3.New() == Vector3.zero and Vector3.New(1, 2).z == 0)
        assert(tostring(a) == "(1, 2, 3)" and Vector3.Dot(a, b) == 6 and Vector3.up.y == 1)
        assert(near(Vector3.New(3, 4, 0).magnitude, 5) and near(Vector3.New(0, 0, 9).normalized.z, 1))
        assert(Vector3.Lerp(Vector3.zero, Vector3.one, 0.5) == Vector3.one * 0.5)
        a.x = 7
        assert(a.x == 7 and a.y == 2)
        local v = Vector2.New(3, 4)
        assert(v.x == 3 and v.y == 4 and near(v.magnitude, 5) and tostring(v) == "(3, 4)")
        local c = Color.New(1, 0.5, 0)
        assert(c.r == 1 and c.g == 0.5 and c.b == 0 and c.a == 1 and Color.New(0, 0, 0, 0) == Color.clear)
        c.a = 0.25
        assert(tostring(c) == "RGBA(1, 0.5, 0, 0.25)")
    )lua");
    EXPECT_EQ(ErrorOf("local v = Vector3.New(1, 2, 3, 4)"),
              "test:1: Vector3.New: no overload takes (number, number, number, number)");
    EXPECT_EQ(ErrorOf("local v = Vector3.New() + Vector2.New()"),
              "test:1: Vector3.__add: argument 2 must be a Vector3, got Vector2");
}

TEST_F(EngineApiTest, TimeReadsTheEngineClock) {
    // At the starting scale of 1 both deltas equal the step. 0.25 has an exact binary form, so ==
    // is enough.
    engine.Step(0.25);
    Run("assert(Time.deltaTime == 0.25 and Time.unscaledDeltaTime == 0.25 and Time.frameCount == 1)");
    Run("Time.timeScale = 0.5");
    EXPECT_EQ(engine.GetTime().timeScale, 0.5);
    // At scale 0.5 a step of 0.2 counts as 0.1, so time goes from 0.25 to 0.35. These have no
    // exact binary form, hence near.
    engine.Step(0.2);
    Run("assert(near(Time.deltaTime, 0.1) and near(Time.time, 0.35) and Time.frameCount == 2)");
    EXPECT_EQ(ErrorOf("Time.deltaTime = 1"), "test:1: Time.deltaTime is read-only");
}

TEST_F(EngineApiTest, LogWritesToTheEngineLog) {
    Run("Log.Info('hello') Log.Warning(42) Log.Error(nil)");
    // ASSERT stops the test on a wrong count, before the entries are indexed. The number and the
    // nil are logged as text, "42" and "nil", not refused as non-strings.
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Info);
    EXPECT_EQ(log.Entries()[0].text, "hello");
    EXPECT_EQ(log.Entries()[1].level, LogLevel::Warning);
    EXPECT_EQ(log.Entries()[1].text, "42");
    EXPECT_EQ(log.Entries()[2].level, LogLevel::Error);
    EXPECT_EQ(log.Entries()[2].text, "nil");
}

} // namespace
} // namespace lumbera::script::test
