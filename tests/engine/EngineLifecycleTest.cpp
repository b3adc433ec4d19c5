/*
 * Checks how an engine drives its objects and components through their life: the order of hooks,
 * activation, deferred and immediate destruction, copying, reparenting, messages and time. Probe
 * components write each hook they receive into a shared event log as "tag:hook", and the tests
 * compare that log after calls to Engine::Step. Take empties the log as it returns it, so each
 * comparison covers the events since the last one. Action runs code from inside a step, for cases
 * where an object is destroyed and then used in the same frame.
 */
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace lumbera;

namespace {

// Records every moment it is told, tagged with its own name.
class Probe : public Component {
    LUMBERA_TYPE(Probe, Component)
public:
    // A probe made with its owner alone has no log, and its hooks then record nothing.
    explicit Probe(SceneObject& owner, std::vector<std::string>* log = nullptr, std::string tag = {})
        : Component(owner), log(log), tag(std::move(tag)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
    void OnApplicationQuit() override { Note("Quit"); }

    std::vector<std::string>* log = nullptr;
    std::string tag;
    // Holds an id-checked reference, so the copy test can compare where the original's and the
    // copy's references lead.
    Ref<Object> target; // a reference field, to see Instantiate remap it

private:
    void Note(const std::string& what) {
        if (log) log->push_back(tag + ":" + what);
    }
};

class EngineLifecycle : public ::testing::Test {
protected:
    Probe* Make(SceneObject* o, const std::string& tag) { return o->AddComponent<Probe>(&events, tag); }
    // The exchange leaves an empty vector behind; a Take whose result is dropped is how a test
    // discards the events of its setup.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events; // outlives the engine, whose teardown still reports
    Engine engine;
};

using Events = std::vector<std::string>;

TEST_F(EngineLifecycle, StartOnceBeforeFirstFixedStepAndUpdate) {
    auto* o = engine.CreateObject("a");
    Make(o, "a");
    EXPECT_EQ(Take(), (Events{"a:Awake", "a:OnEnable"}));
    // Start comes ahead of FixedUpdate here, so a component's first fixed step already finds it
    // started.
    engine.Step(0.02); // one fixed step is due
    EXPECT_EQ(Take(), (Events{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
    engine.Step(0.05); // two fixed steps and a remainder
    EXPECT_EQ(Take(), (Events{"a:FixedUpdate", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

// The object "b" is made first and is the parent, yet its probe "2" updates between the two probes
// of "a". What counts is the order in which components were added, not the order or nesting of
// their objects.
TEST_F(EngineLifecycle, PerFrameCallsFollowCreationOrder) {
    auto* b = engine.CreateObject("b");
    auto* a = engine.CreateObject("a", b);
    Make(a, "1");
    Make(b, "2");
    Make(a, "3");
    Take();
    engine.Step(0.001);
    engine.Step(0.001);
    Events updates;
    // The colon in ":Update" matters: a plain "Update" suffix would also match LateUpdate and
    // FixedUpdate.
    for (auto& e : Take())
        if (e.ends_with(":Update")) updates.push_back(e);
    EXPECT_EQ(updates, (Events{"1:Update", "2:Update", "3:Update", "1:Update", "2:Update", "3:Update"}));
}

TEST_F(EngineLifecycle, DeactivatingParentDisablesChildrenAndReactivationEnablesAgain) {
    auto* parent = engine.CreateObject("p");
    auto* child = engine.CreateObject("c", parent);
    Make(child, "c");
    // Steps of 0.001 are too short for a fixed step to fall due in these tests, which keeps
    // FixedUpdate out of the expected events.
    engine.Step(0.001);
    Take();
    parent->SetActive(false);
    EXPECT_EQ(Take(), (Events{"c:OnDisable"}));
    // ActiveSelf is the object's own flag and stays true; ActiveInHierarchy also takes the parent
    // into account, and it is the one that decides whether hooks run.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    engine.Step(0.001);
    EXPECT_TRUE(Take().empty()); // no per-frame calls while inactive
    child->SetActive(false);     // no change in the hierarchy state: nothing told
    // The parent is active again but the child's own flag is now off, so the child stays inactive
    // in the hierarchy and hears nothing until its own SetActive(true).
    parent->SetActive(true);
    EXPECT_TRUE(Take().empty());
    child->SetActive(true);
    EXPECT_EQ(Take(), (Events{"c:OnEnable"}));
    engine.Step(0.001);
    EXPECT_EQ(Take(), (Events{"c:Update", "c:LateUpdate"})); // Start does not repeat
}

// Awake runs on adding the component even though the object is inactive; OnEnable waits for
// activation, and Start for the first step after it.
TEST_F(EngineLifecycle, ComponentCreatedOnInactiveObjectStartsWhenActivated) {
    auto* o = engine.CreateObject("o");
    o->SetActive(false);
    Make(o, "o");
    EXPECT_EQ(Take(), (Events{"o:Awake"}));
    engine.Step(0.001);
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    engine.Step(0.001);
    EXPECT_EQ(Take(), (Events{"o:OnEnable", "o:Start", "o:Update", "o:LateUpdate"}));
}

TEST_F(EngineLifecycle, DestroyIsDeferredToEndOfFrame) {
    auto* o = engine.CreateObject("o");
    auto* child = engine.CreateObject("c", o);
    Make(o, "o");
    Make(child, "c");
    engine.Step(0.001);
    Take();
    // The raw pointers must not be followed once the objects are freed, so these references are
    // taken beforehand to ask whether they still live.
    Ref<SceneObject> ref(o);
    Ref<SceneObject> childRef(child);
    engine.Destroy(o);
    EXPECT_TRUE(ref.Alive()); // still usable until the end of the frame
    EXPECT_EQ(engine.Find("o"), o);
    engine.Step(0.001);
    EXPECT_FALSE(ref.Alive());
    EXPECT_FALSE(childRef.Alive());
    EXPECT_EQ(engine.Find("o"), nullptr);
    auto ev = Take();
    ASSERT_GE(ev.size(), 4u);
    // The frame still ran for it, then it was disabled and destroyed, children after the parent.
    EXPECT_EQ(ev[0], "o:Update");
    // Counting from the end skips the frame's own update events, whose number does not matter
    // here. Each object is disabled and destroyed in full before the next one's turn.
    EXPECT_EQ(std::vector<std::string>(ev.end() - 4, ev.end()),
              (Events{"o:OnDisable", "o:OnDestroy", "c:OnDisable", "c:OnDestroy"}));
}

// An id kept from a destroyed object must resolve to null, not to whichever object came to occupy
// its place. That is why a new object is made before the old id is looked up.
TEST_F(EngineLifecycle, DestroyedIdNeverResolvesAgainEvenWhenSlotIsReused) {
    auto* o = engine.CreateObject("o");
    ObjectId old = o->Id();
    engine.DestroyImmediate(o);
    auto* again = engine.CreateObject("again");
    EXPECT_EQ(engine.Registry().Resolve(old), nullptr);
    EXPECT_NE(again->Id(), old);
}

// The component removes its own object while the engine is still inside that component's Update. A
// second object follows it in creation order, so the step has to carry on past the removal, and
// the second step runs with the object gone.
TEST_F(EngineLifecycle, DestroyInsideOwnCallbackIsSafe) {
    struct SelfDestroyer : Component {
        LUMBERA_TYPE(SelfDestroyer, Component)
    public:
        explicit SelfDestroyer(SceneObject& o) : Component(o) {}
        void Update() override { GetEngine().DestroyImmediate(&GetSceneObject()); }
    };
    auto* o = engine.CreateObject("o");
    o->AddComponent<SelfDestroyer>();
    auto* other = engine.CreateObject("other");
    Make(other, "x");
    engine.Step(0.001);
    engine.Step(0.001);
    EXPECT_EQ(engine.Find("o"), nullptr);
}

TEST_F(EngineLifecycle, InstantiateCopiesTreeAndRemapsInnerReferences) {
    // Instantiate needs the component type registered. The field is described by a name, a getter
    // that gives the target's id and a setter that resolves an id in the engine's registry, so a
    // reference crosses to the copy as an id that can be exchanged on the way.
    engine.ComponentTypes().Register<Probe>(
        {{"target",
          [](const Component& c) { return FieldValue(ObjectRefValue{static_cast<const Probe&>(c).target.Id()}); },
          [](Component& c, const FieldValue& v) {
              auto& p = static_cast<Probe&>(c);
              ObjectId id = std::get<ObjectRefValue>(v).id;
              p.target = Ref<Object>(p.GetEngine().Registry().Resolve(id));
          }}});
    auto* outside = engine.CreateObject("outside");
    auto* root = engine.CreateObject("root");
    auto* child = engine.CreateObject("child", root);
    child->GetTransform().SetLocalPosition({1, 2, 3});
    auto* rp = Make(root, "r");
    auto* cp = Make(child, "c");
    // One reference points inside the copied tree and the other outside it, to tell remapping from
    // plain copying.
    rp->target = Ref<Object>(child);
    cp->target = Ref<Object>(outside);
    Take();

    SceneObject* copy = engine.Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    SceneObject* copyChild = copy->Find("child");
    ASSERT_NE(copyChild, nullptr);
    EXPECT_EQ(copyChild->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    auto* crp = copy->GetComponent<Probe>();
    auto* ccp = copyChild->GetComponent<Probe>();
    EXPECT_EQ(crp->target.Get(), copyChild); // inside the tree: points at the copy
    EXPECT_EQ(ccp->target.Get(), outside);   // outside the tree: unchanged
}

// Probe is not registered here: gtest builds a new fixture, and so a new engine, for each test,
// and the registration in the test above does not carry over.
TEST_F(EngineLifecycle, InstantiateRefusesUnregisteredComponentAndLeavesSceneUnchanged) {
    LogCapture capture(engine.GetLog());
    auto* root = engine.CreateObject("root");
    Make(root, "r");
    // Counted after the original is made, so a partial copy left among the roots would show as one
    // more.
    size_t roots = engine.Roots().size();
    EXPECT_EQ(engine.Instantiate(*root), nullptr);
    EXPECT_EQ(engine.Roots().size(), roots);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Failed to instantiate 'root': component type 'Probe'"));
}

// Adding a RectTransform changes which component GetTransform returns, so a Transform reference
// taken earlier no longer names the object's current transform. Adding it again, by type or by
// name, returns the one already there.
TEST_F(EngineLifecycle, RectTransformReplacesPlainTransformKeepingPlacement) {
    auto* o = engine.CreateObject("ui");
    o->GetTransform().SetLocalScale({2, 2, 2});
    auto* rect = o->AddComponent<RectTransform>();
    EXPECT_EQ(&o->GetTransform(), rect);
    EXPECT_EQ(o->GetTransform().LocalScale(), glm::vec3(2, 2, 2));
    EXPECT_EQ(o->AddComponent<RectTransform>(), rect);
    EXPECT_EQ(o->AddComponent("RectTransform"), rect);
}

// Putting "a" under its own child, or under itself, would make it its own ancestor. A null parent
// is allowed and makes the object a root, where Find reaches it by its bare name.
TEST_F(EngineLifecycle, SetParentRefusesCycles) {
    auto* a = engine.CreateObject("a");
    auto* b = engine.CreateObject("b", a);
    EXPECT_FALSE(a->SetParent(b));
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_TRUE(b->SetParent(nullptr));
    EXPECT_EQ(engine.Find("b"), b);
}

// Runs an action once from inside the frame step, where destroyed objects are not freed yet.
class Action : public Component {
    LUMBERA_TYPE(Action, Component)
public:
    Action(SceneObject& owner, std::function<void()> fn) : Component(owner), fn_(std::move(fn)) {}
    void Update() override {
        // The exchange empties fn_ before the call, so later frames do nothing, and the function
        // being run lives in a temporary and not in the component.
        if (fn_) std::exchange(fn_, nullptr)();
    }

private:
    std::function<void()> fn_;
};

// An object moved under a parent that is going away would go with it (or, when the parent is already
// destroyed, be freed while the engine still steps its components).
TEST(EngineSetParent, RefusesAParentThatIsGoingAwayOrAnObjectThatIsGone) {
    enum class Gone { Parent, ParentPending, AncestorPending, Self };
    struct Case {
        const char* what;
        Gone gone;
        const char* line;
    };
    const Case cases[] = {
        {"parent destroyed this frame", Gone::Parent,
         "SetParent: 'Child' cannot move under 'Old': that parent is destroyed"},
        {"parent's destroy requested", Gone::ParentPending,
         "SetParent: 'Child' cannot move under 'Old': that parent is being destroyed"},
        {"an ancestor's destroy requested", Gone::AncestorPending,
         "SetParent: 'Child' cannot move under 'Inner': that parent is being destroyed"},
        {"object destroyed this frame", Gone::Self, "SetParent: 'Child' cannot move: it is destroyed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Events events;
        Engine engine;
        LogCapture capture(engine.GetLog());
        SceneObject* home = engine.CreateObject("Home");
        SceneObject* child = engine.CreateObject("Child", home);
        child->AddComponent<Probe>(&events, "c");
        SceneObject* old = engine.CreateObject("Old");
        // For the ancestor case the destroy request goes to "Old" while the move aims at "Inner"
        // below it, so SetParent has to look further up than the immediate parent.
        SceneObject* target = c.gone == Gone::AncestorPending ? engine.CreateObject("Inner", old) : old;
        // Starts true so that the test also fails if the action never runs; SetParent must return
        // false to pass.
        bool moved = true;
        engine.CreateObject("Driver")->AddComponent<Action>([&] {
            // DestroyImmediate marks the object destroyed at once, while Destroy leaves it alive
            // until the frame ends. The two give different warnings: "is destroyed" and "is being
            // destroyed".
            if (c.gone == Gone::Parent) engine.DestroyImmediate(old);
            if (c.gone == Gone::ParentPending || c.gone == Gone::AncestorPending) engine.Destroy(old);
            if (c.gone == Gone::Self) engine.DestroyImmediate(child);
            moved = child->SetParent(target);
        });
        // Taken before the step because in the Self case `child` dangles afterwards; from there on
        // this reference decides whether the pointer may be used.
        Ref<SceneObject> childRef(child);
        engine.Step(0.001);
        EXPECT_FALSE(moved);
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.line));
        events.clear();
        engine.Step(0.001); // the start pass of the next frame walks the components that were there
        // The object itself is gone, so the checks below, which go through `child`, must be
        // skipped. No event may come from its probe either.
        if (c.gone == Gone::Self) {
            EXPECT_FALSE(childRef.Alive());
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_TRUE(childRef.Alive());
        EXPECT_EQ(child->Parent(), home);
        EXPECT_EQ(engine.Find("Home/Child"), child);
        // No OnDisable or second Start appears: the refused move left the child running under
        // "Home" while "Old" was freed.
        EXPECT_EQ(events, (Events{"c:Update", "c:LateUpdate"}));
    }
}

// Code that kept a raw pointer to a parent destroyed earlier in the frame must not put a copy into the tree
// that is about to be freed.
TEST(EngineInstantiate, UnderAParentDestroyedThisFrameIsRefused) {
    Events events;
    Engine engine;
    LogCapture capture(engine.GetLog());
    // Registered without fields, so that the refusal comes from the destroyed parent and not from
    // an unknown component type.
    engine.ComponentTypes().Register<Probe>();
    SceneObject* original = engine.CreateObject("Original");
    original->AddComponent<Probe>(&events, "o");
    SceneObject* old = engine.CreateObject("Old");
    // Starts as a non-null pointer, so the null expected below can come only from Instantiate.
    SceneObject* copy = original;
    engine.CreateObject("Driver")->AddComponent<Action>([&] {
        engine.DestroyImmediate(old);
        copy = engine.Instantiate(*original, old);
    });
    engine.Step(0.001);
    EXPECT_EQ(copy, nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Failed to instantiate 'Original': the parent 'Old' is destroyed"));
    events.clear();
    engine.Step(0.001);
    // A single pair of events shows that the original still runs and no logging copy runs beside
    // it.
    EXPECT_EQ(events, (Events{"o:Update", "o:LateUpdate"}));
}

TEST(EngineCreateObject, UnderAParentDestroyedThisFrameIsRefused) {
    Events events;
    Engine engine;
    LogCapture capture(engine.GetLog());
    SceneObject* old = engine.CreateObject("Old");
    SceneObject* made = old;
    engine.CreateObject("Driver")->AddComponent<Action>([&] {
        engine.DestroyImmediate(old);
        made = engine.CreateObject("Child", old);
        // A probe is added only if the creation wrongly succeeds; its hooks would then show up in
        // `events`, which must stay empty through both frames.
        if (made) made->AddComponent<Probe>(&events, "c");
    });
    engine.Step(0.001);
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Failed to create 'Child': the parent 'Old' is destroyed"));
    engine.Step(0.001);
    EXPECT_TRUE(events.empty());
}

// The exception must not leave Step. It reaches the handler with the hook's name in front, as
// "Update: boom", and the log as an error, and the probe added after the thrower still gets its
// Update in that same frame.
TEST_F(EngineLifecycle, ExceptionInHookEndsOnlyThatHookAndIsReported) {
    struct Thrower : Component {
        LUMBERA_TYPE(Thrower, Component)
    public:
        explicit Thrower(SceneObject& o) : Component(o) {}
        void Update() override { throw std::runtime_error("boom"); }
    };
    std::vector<std::string> reported;
    engine.SetUncaughtErrorHandler([&](const std::string& m) { reported.push_back(m); });
    LogCapture capture(engine.GetLog());
    engine.CreateObject("t")->AddComponent<Thrower>();
    Make(engine.CreateObject("p"), "p");
    Take();
    engine.Step(0.001);
    EXPECT_EQ(reported, (Events{"Update: boom"}));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
    auto ev = Take();
    EXPECT_NE(std::find(ev.begin(), ev.end(), "p:Update"), ev.end());
}

// Quit tells the components first and only then disables and destroys them, and no root object is
// left afterwards.
TEST_F(EngineLifecycle, FocusAndQuitReachActiveComponents) {
    Make(engine.CreateObject("a"), "a");
    engine.Step(0.001);
    Take();
    engine.SetFocus(false);
    engine.Quit();
    EXPECT_EQ(Take(), (Events{"a:Blur", "a:Quit", "a:OnDisable", "a:OnDestroy"}));
    EXPECT_TRUE(engine.Roots().empty());
}

// SendMessage finds its target by object name and reports whether the message was delivered: true
// when the listener's OnMessage accepts it, false when no object has that name.
TEST_F(EngineLifecycle, MessagesReachComponentsOfNamedObject) {
    struct Listener : Component {
        LUMBERA_TYPE(Listener, Component)
    public:
        explicit Listener(SceneObject& o) : Component(o) {}
        bool OnMessage(std::string_view method, const std::string& text) override {
            got = std::string(method) + "=" + text;
            return true;
        }
        std::string got;
    };
    auto* l = engine.CreateObject("root")->AddComponent<Listener>();
    EXPECT_TRUE(engine.SendMessage("root", "GetIMEI", "42"));
    EXPECT_EQ(l->got, "GetIMEI=42");
    EXPECT_FALSE(engine.SendMessage("nobody", "GetIMEI", "42"));
}

// Post only queues the function; it runs within the next Step and not inside the call to Post.
TEST_F(EngineLifecycle, QueueEventsRunAtFrameStart) {
    int ran = 0;
    engine.Queue().Post([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    engine.Step(0.001);
    EXPECT_EQ(ran, 1);
}

// A step of 0.1 at scale 0.5 gives a deltaTime of 0.05, while unscaledDeltaTime keeps the full
// 0.1.
TEST_F(EngineLifecycle, TimeAdvancesScaledAndUnscaled) {
    engine.SetTimeScale(0.5);
    engine.Step(0.1);
    EXPECT_DOUBLE_EQ(engine.GetTime().deltaTime, 0.05);
    EXPECT_DOUBLE_EQ(engine.GetTime().unscaledDeltaTime, 0.1);
    EXPECT_EQ(engine.GetTime().frameCount, 1);
}

} // namespace
