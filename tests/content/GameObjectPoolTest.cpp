// GameObjectPool on real templates from real bundle files, real Lua for the script API, the manual clock for
// timed returns.
#include "ContentFixture.h"

#include "content/ContentComponents.h"
#include "content/GameObjectPool.h"
#include "core/GameMgr.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/template/ObjectTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lumbera;
using lumbera::test::ContentFixture;
using lumbera::test::Folder;

namespace {

using Pool = GameObjectPool;

// A pool "fish" over the template Fish (a sprite renderer, and a child Fin with one).
class PoolTest : public ContentFixture {
protected:
    // A fatal assertion cannot be used in a constructor, so a failed load just leaves fish null
    // here and NewFishPool reports it.
    PoolTest() {
        RegisterRenderComponents(engine.ComponentTypes());
        RegisterContentComponents(engine.ComponentTypes());
        BundleWriter writer("game/fish");
        writer.AddFileAsset("Fish", AssetKind::Template, "Fish.template.json",
                            R"({"name": "Fish", "components": [{"type": "SpriteRenderer", "fields": )"
                            R"({"sortingOrder": 3}}], "children": [{"name": "Fin", "components": )"
                            R"([{"type": "SpriteRenderer"}]}]})");
        Save(Folder::Package, writer);
        fish = Cast<ObjectTemplate>(Mgr().LoadUObject("game/fish", "Fish"));
    }

    // The assertion leaves only this helper. The test then runs on without a pool, and Take gives
    // null.
    void NewFishPool(int maxCount, bool destroySource = false) {
        ASSERT_NE(fish, nullptr);
        Pool::NewPool(engine, "fish", fish, maxCount, destroySource);
    }
    SceneObject* Take(float recoveryTime = 0) { return Pool::Dequeue(engine, "fish", recoveryTime); }
    // Only for objects that came out of a pool: the component is dereferenced without a null
    // check, and a plain scene object has none.
    static PoolGameObj& Marker(SceneObject* go) { return *go->GetComponent<PoolGameObj>(); }
    // Game time passes in steps of 0.25 s.
    void Pass(double seconds) {
        // The tolerance keeps a rounding error in the argument from adding a step. Pass(2.75)
        // makes 11 steps and Pass(0.5) makes 2; a time between two steps is rounded up.
        for (double t = 0; t < seconds - 1e-9; t += 0.25) engine.Step(0.25);
    }
    int Alive() { return Pool::AliveCount(engine, "fish"); }
    // Total counts taken and parked objects together. One take gives Alive 1 and Total 1; giving
    // that object back gives Alive 0 and Total still 1.
    int Total() { return Pool::PoolObjCount(engine, "fish"); }

    // Not owned here. Clearing a pool made with destroySource true over this template destroys it,
    // and the pointer must not be used after that.
    ObjectTemplate* fish = nullptr;
};

TEST_F(PoolTest, NewCopiesAreMarkedTakenAndActiveAsTheirSource) {
    NewFishPool(4);
    SceneObject* a = Take();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name(), "Fish");
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(Marker(a).PoolSign, "fish");
    EXPECT_TRUE(Marker(a).m_isDequeue);
    EXPECT_EQ(Alive(), 1);
    EXPECT_EQ(Total(), 1);

    // A scene object as the source: an inactive one gives inactive copies.
    SceneObject* shell = engine.CreateObject("Shell");
    shell->SetActive(false);
    Pool::NewPool(engine, "shell", shell, 1, false);
    SceneObject* s = Pool::Dequeue(engine, "shell", 0);
    ASSERT_NE(s, nullptr);
    // The source itself is never handed out, so a pool over a scene object leaves that object
    // where it is.
    EXPECT_NE(s, shell);
    EXPECT_FALSE(s->ActiveSelf());
    EXPECT_EQ(Marker(s).PoolSign, "shell");
}

// The bound counts the returning object as still taken: m_maxCount < m_ObjAlive + parked destroys it.
TEST_F(PoolTest, BoundDecidesWhichReturnedObjectIsDestroyed) {
    struct Case {
        int maxCount;
        int taken;
        std::vector<bool> destroyed; // per object, in the order they are given back (the order taken)
    };
    // Parking moves one object from taken to parked and leaves the sum unchanged, while destroying
    // lowers it by one. So the first returns are destroyed until the sum fits the bound: with {1,
    // 2}, 1 < 2 + 0 destroys the first, then 1 < 1 + 0 is false and the second is parked.
    const Case cases[] = {
        {2, 3, {true, false, false}}, // 2 < 3 + 0 destroys the first; 2 < 2 + 0 and 2 < 1 + 1 do not
        {0, 2, {true, true}},         {1, 2, {true, false}}, {3, 3, {false, false, false}}, {-1, 1, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("maxCount " + std::to_string(c.maxCount));
        NewFishPool(c.maxCount);
        std::vector<SceneObject*> taken;
        // Everything is taken before anything is given back, so the taken count starts at c.taken.
        // Taking and returning in turn would reuse one object and never reach the bound.
        for (int i = 0; i < c.taken; ++i) taken.push_back(Take());
        for (SceneObject* go : taken) Pool::Enqueue(engine, go);
        int parked = 0;
        for (size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i]->IsDestroyPending(), c.destroyed[i]) << "object " << i;
            if (!c.destroyed[i]) {
                EXPECT_FALSE(taken[i]->ActiveSelf()) << "object " << i;
                ++parked;
            }
        }
        EXPECT_EQ(Alive(), 0);
        EXPECT_EQ(Total(), parked);
        // The oldest parked object comes back first.
        for (size_t i = 0; i < taken.size(); ++i)
            if (!c.destroyed[i]) {
                EXPECT_EQ(Take(), taken[i]) << "object " << i;
            }
        // The objects taken again just above are no longer parked, so this leaves them in the
        // scene. They belong to no pool the next case uses, and that case starts with fresh
        // counts. The template survives because NewFishPool leaves destroySource false.
        Pool::ClearAll(engine);
        engine.Step(0.02);
    }
}

TEST_F(PoolTest, ParkedObjectsKeepTheirStateAndComeBackInactiveAtTheRoot) {
    NewFishPool(4);
    SceneObject* parent = engine.CreateObject("Sea");
    SceneObject* a = Take();
    a->SetParent(parent);
    // One change on the child and one on the root, to show that a return resets only the parent
    // and the active state. The root's own sorting order stays at the template's 3, since the 9
    // goes to Fin.
    a->Find("Fin")->GetComponent<SpriteRenderer>()->SetSortingOrder(9);
    a->GetComponent<SpriteRenderer>()->SetFlipX(true);
    Pool::Enqueue(engine, a);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_FALSE(Marker(a).m_isDequeue);

    SceneObject* again = Take();
    EXPECT_EQ(again, a);
    EXPECT_FALSE(again->ActiveSelf()); // the caller activates it
    EXPECT_EQ(again->Find("Fin")->GetComponent<SpriteRenderer>()->SortingOrder(), 9);
    EXPECT_TRUE(again->GetComponent<SpriteRenderer>()->FlipX());
    EXPECT_EQ(again->GetComponent<SpriteRenderer>()->SortingOrder(), 3);
    EXPECT_TRUE(Marker(again).m_isDequeue);
    // The next take finds nothing parked and makes a fresh copy of the template.
    SceneObject* b = Take();
    EXPECT_NE(b, a);
    EXPECT_FALSE(b->GetComponent<SpriteRenderer>()->FlipX());
    EXPECT_EQ(Alive(), 2);
}

TEST_F(PoolTest, GivingBackTwiceOrGivingBackStrangersIsSafe) {
    NewFishPool(4);
    SceneObject* a = Take();
    Pool::Enqueue(engine, a);
    // Of the five returns in a row only the first may count. If a later one parked the object
    // again, Total would exceed 1 and the two takes below would both hand out a.
    Pool::Enqueue(engine, a);
    Pool::Enqueue(&Marker(a)); // already parked: never parked twice
    Marker(a).DoRecovery(0);
    Marker(a)._Recovery();
    EXPECT_EQ(Total(), 1);
    EXPECT_EQ(Alive(), 0);
    SceneObject* first = Take();
    SceneObject* second = Take();
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a);

    // Through the component while taken: the same as giving the object back.
    Pool::Enqueue(&Marker(second));
    EXPECT_FALSE(second->ActiveSelf());
    // The first object is still taken and the second is parked, which makes Alive 1 and Total 2.
    // The stranger and the two nulls that follow must leave these counts alone.
    EXPECT_EQ(Alive(), 1);

    SceneObject* stranger = engine.CreateObject("Stranger");
    Pool::Enqueue(engine, stranger);
    EXPECT_TRUE(stranger->IsDestroyPending());
    Pool::Enqueue(engine, nullptr);
    Pool::Enqueue(nullptr);
    EXPECT_EQ(Total(), 2);
}

TEST_F(PoolTest, TimedReturns) {
    NewFishPool(4);
    // A new, active copy: its lifetime runs at once.
    SceneObject* a = Take(3);
    EXPECT_TRUE(Marker(a).m_cor.Running());
    // 2.75 s is one step short of the 3 s lifetime and the next Pass ends at 3.25 s, so the checks
    // do not depend on which step exactly at 3 s performs the return.
    Pass(2.75);
    EXPECT_TRUE(Marker(a).m_isDequeue);
    Pass(0.5);
    EXPECT_FALSE(Marker(a).m_isDequeue);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(Alive(), 0);

    // A reused, inactive object: the lifetime starts when the caller activates it.
    SceneObject* again = Take(3);
    ASSERT_EQ(again, a);
    // The request is only noted while the object is inactive. Activating it clears the flag and
    // starts the countdown.
    EXPECT_TRUE(Marker(a).m_needRecovery);
    EXPECT_FALSE(Marker(a).m_cor.Running());
    // Longer than the whole lifetime: time spent inactive must not count towards it.
    Pass(5);
    EXPECT_TRUE(Marker(a).m_isDequeue);
    a->SetActive(true);
    EXPECT_FALSE(Marker(a).m_needRecovery);
    Pass(2.75);
    EXPECT_TRUE(Marker(a).m_isDequeue);
    Pass(0.5);
    EXPECT_FALSE(Marker(a).m_isDequeue);
    // Still 1, because both rounds used the same object.
    EXPECT_EQ(Total(), 1);
}

TEST_F(PoolTest, DeactivatingCancelsARunningTimedReturn) {
    NewFishPool(4);
    SceneObject* a = Take(2);
    Pass(1);
    // Halfway through the 2 s delay. The waits that follow are long enough for the old return to
    // show if it had survived or been restarted.
    a->SetActive(false);
    EXPECT_FALSE(Marker(a).m_cor.Running());
    Pass(3);
    a->SetActive(true); // not restarted: no return is pending any more
    Pass(3);
    EXPECT_TRUE(Marker(a).m_isDequeue);
    EXPECT_EQ(Alive(), 1);

    // A new request replaces the running one.
    Marker(a).DoRecovery(1);
    Marker(a).DoRecovery(4);
    // 2 s lies past the first delay and short of the second, so a first request still running
    // would have returned the object by now. The next wait ends at 4.5 s, past the second delay.
    Pass(2);
    EXPECT_TRUE(Marker(a).m_isDequeue);
    EXPECT_FLOAT_EQ(Marker(a).m_delayRecoveryTime, 4);
    Pass(2.5);
    EXPECT_FALSE(Marker(a).m_isDequeue);
}

TEST_F(PoolTest, ObjectsDestroyedWhileParkedLeaveThePoolClean) {
    NewFishPool(4);
    SceneObject* a = Take();
    SceneObject* b = Take();
    SceneObject* c = Take();
    for (SceneObject* go : {a, b, c}) Pool::Enqueue(engine, go);
    engine.Destroy(a);
    engine.Step(0.02); // a is gone
    engine.Destroy(b); // b goes at the end of the frame: no longer handed out
    // Only c counts: a no longer exists and b is pending destruction. Both were parked before c,
    // so the next take has to pass over them to reach it.
    EXPECT_EQ(Total(), 1);
    EXPECT_EQ(Take(), c);
    SceneObject* fresh = Take();
    EXPECT_NE(fresh, b);
    EXPECT_FALSE(fresh->IsDestroyPending());
    EXPECT_EQ(Alive(), 2);
    EXPECT_EQ(Total(), 2);
}

TEST_F(PoolTest, ATakenObjectDestroyedBeforeItComesBackIsIgnored) {
    NewFishPool(4);
    SceneObject* a = Take(1);
    engine.Destroy(a);
    // Twice the requested delay, so a return that still took place would show as Alive 0. The lost
    // object goes on counting as taken, and so also against the pool's bound.
    Pass(2);
    // Its return never came and the taken count stays as it was.
    EXPECT_EQ(Alive(), 1);
    EXPECT_EQ(Total(), 1);
}

TEST_F(PoolTest, ClearingDestroysParkedObjectsAndLaterTheTakenOnes) {
    struct Case {
        bool all;
        bool destroySource;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.all ? "ClearAll" : "ClearCache") + (c.destroySource ? ", source too" : ""));
        SceneObject* source = engine.CreateObject("Source");
        Pool::NewPool(engine, "p", source, 4, c.destroySource);
        // Shares the source but not the sign, to show that ClearCache touches only the pool it
        // names. Its destroySource is false, so when the source goes, that is the doing of pool
        // "p".
        Pool::NewPool(engine, "other", source, 4, false);
        SceneObject* parked = Pool::Dequeue(engine, "p", 0);
        SceneObject* taken = Pool::Dequeue(engine, "p", 0);
        SceneObject* otherParked = Pool::Dequeue(engine, "other", 0);
        Pool::Enqueue(engine, parked);
        Pool::Enqueue(engine, otherParked);

        if (c.all)
            Pool::ClearAll(engine);
        else
            Pool::ClearCache(engine, "p");
        EXPECT_TRUE(parked->IsDestroyPending());
        EXPECT_EQ(source->IsDestroyPending(), c.destroySource);
        EXPECT_FALSE(taken->IsDestroyPending());
        EXPECT_FALSE(Pool::HasPool(engine, "p"));
        EXPECT_EQ(Pool::HasPool(engine, "other"), !c.all);
        EXPECT_EQ(otherParked->IsDestroyPending(), c.all);
        EXPECT_EQ(Pool::AliveCount(engine, "p"), 0);
        EXPECT_EQ(Pool::PoolObjCount(engine, "p"), 0);

        // The object still carries the sign "p", but no such pool exists any more, so it is
        // destroyed like an object that never came from a pool.
        Pool::Enqueue(engine, taken);
        EXPECT_TRUE(taken->IsDestroyPending());
        // After ClearCache the pool "other" is still registered. Dropping it here and letting the
        // frame end gives the next case a clean start.
        Pool::ClearAll(engine);
        engine.Step(0.02);
    }
}

TEST_F(PoolTest, RegisteringASignAgainStartsAFreshPool) {
    NewFishPool(4);
    SceneObject* parked = Take();
    SceneObject* taken = Take();
    Pool::Enqueue(engine, parked);

    SceneObject* shell = engine.CreateObject("Shell");
    Pool::NewPool(engine, "fish", shell, 4, false);
    EXPECT_EQ(Alive(), 0);
    EXPECT_EQ(Total(), 0);
    EXPECT_FALSE(parked->IsDestroyPending()); // left as it was
    EXPECT_FALSE(parked->ActiveSelf());

    SceneObject* s = Take();
    EXPECT_EQ(s->Name(), "Shell");
    // An object of the replaced pool is not the new pool's: it is destroyed, and the new counts stay right.
    Pool::Enqueue(engine, taken);
    EXPECT_TRUE(taken->IsDestroyPending());
    EXPECT_EQ(Alive(), 1);
    Pool::Enqueue(engine, s);
    EXPECT_EQ(Alive(), 0);
    EXPECT_EQ(Total(), 1);
}

TEST_F(PoolTest, SourcesAndSignsThatAreNotThere) {
    Pool::NewPool(engine, "none", nullptr, 4, false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Pool error no object:none"));
    EXPECT_FALSE(Pool::HasPool(engine, "none"));
    SceneObject* holder = engine.CreateObject("Holder");
    // A Transform can be passed as a source, but only templates and scene objects can be copied,
    // so no pool is registered.
    Pool::NewPool(engine, "transform", &holder->GetTransform(), 4, false);
    EXPECT_FALSE(Pool::HasPool(engine, "transform"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Pool error no object:transform (the source is a Transform, neither a "
                                              "template nor a scene object)"));

    EXPECT_EQ(Pool::Dequeue(engine, "none", 1), nullptr);
    EXPECT_EQ(Pool::AliveCount(engine, "none"), 0);
    EXPECT_EQ(Pool::PoolObjCount(engine, "none"), 0);
    // Changing the bound of an unknown sign must not create a pool for it.
    Pool::ResetMaxCount(engine, "none", 3);
    Pool::ClearCache(engine, "none");
    EXPECT_FALSE(Pool::HasPool(engine, "none"));
    EXPECT_FALSE(Pool::HasPool(engine, "Fish")); // signs match exactly

    // A scene-object source destroyed since: parked objects are still handed out, then the take fails.
    SceneObject* source = engine.CreateObject("Source");
    Pool::NewPool(engine, "p", source, 4, false);
    // Makes one copy while the source still exists and parks it, so that exactly one object is
    // left to hand out afterwards.
    Pool::Enqueue(engine, Pool::Dequeue(engine, "p", 0));
    engine.Destroy(source);
    engine.Step(0.02);
    log.Clear();
    EXPECT_NE(Pool::Dequeue(engine, "p", 0), nullptr);
    EXPECT_EQ(Pool::Dequeue(engine, "p", 0), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Pool error no object:p (its source object was destroyed)"));
    // Only the successful take counts; the failed one must not raise the number.
    EXPECT_EQ(Pool::AliveCount(engine, "p"), 1);
}

TEST_F(PoolTest, ResetMaxCountAppliesToLaterReturnsOnly) {
    NewFishPool(4);
    SceneObject* a = Take();
    SceneObject* b = Take();
    Pool::Enqueue(engine, a);
    Pool::Enqueue(engine, b);
    // Lowering the bound does not trim what is already parked. The next take reuses one of the
    // two, and on its return 0 < 1 + 1 destroys it, which leaves one parked.
    Pool::ResetMaxCount(engine, "fish", 0);
    EXPECT_EQ(Total(), 2);
    SceneObject* c = Take();
    Pool::Enqueue(engine, c);
    EXPECT_TRUE(c->IsDestroyPending());
    EXPECT_EQ(Total(), 1);
}

// The script API: real Lua through the real host.
class PoolScript : public PoolTest {
protected:
    void SetUp() override {
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        Frame(); // starts the script host
    }
};

TEST_F(PoolScript, ScriptsUseEveryMember) {
    // Names without "local" become Lua globals, which is how the checks below read them. The bound
    // is 1 with two objects out, so a is destroyed, and then 1 < 1 + 0 is false and b is parked.
    // Taken again, b is inactive, so its 2 s return waits for SetActive.
    Lua(R"(
        local P = GameObjectPool
        noGlobal = PoolGameObj == nil
        P.NewPool("fish", ResourceMgr.Instance:LoadUObject("game/fish", "Fish"), 1, false)
        has = P.HasPool("fish")
        local a = P.Dequeue("fish", 0)
        local b = P.Dequeue("fish")
        name = a.name
        local marker = a:GetComponent("PoolGameObj")
        sign = marker.PoolSign
        taken = marker.m_isDequeue
        alive = P.AliveCount("fish")
        P.Enqueue(a)                                    -- 1 < 2 + 0: destroyed
        P.Enqueue(b:GetComponent("PoolGameObj"))        -- parked
        parked = P.PoolObjCount("fish")
        bActive = b.activeSelf
        again = P.Dequeue("fish", 2) == b
        waits = b:GetComponent("PoolGameObj").m_needRecovery
        b:SetActive(true)
        running = b:GetComponent("PoolGameObj").m_cor
        P.Enqueue(nil)
        P.ResetMaxCount("fish", 0)
        P.Enqueue(SceneObject.New("Stranger"))
        P.NewPool("none", nil, 1, false)
        noPool = P.HasPool("none")
    )");
    EXPECT_EQ(Global("noGlobal"), "true");
    EXPECT_EQ(Global("has"), "true");
    EXPECT_EQ(Global("name"), "Fish");
    EXPECT_EQ(Global("sign"), "fish");
    EXPECT_EQ(Global("taken"), "true");
    EXPECT_EQ(Global("alive"), "2");
    EXPECT_EQ(Global("parked"), "1");
    EXPECT_EQ(Global("bActive"), "false");
    EXPECT_EQ(Global("again"), "true");
    EXPECT_EQ(Global("waits"), "true");
    EXPECT_EQ(Global("running"), "true");
    EXPECT_EQ(Global("noPool"), "false");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Pool error no object:none"));

    // Past the 2 s return that began when the script activated b. By then the bound is 0, so 0 < 1
    // + 0 destroys b instead of parking it.
    Pass(2.5);
    // DoRecovery(0) returns the object within the call, without a step, so afterDo can be read on
    // the next line. The pool "t" is made with destroySource true, so ClearAll destroys the loaded
    // template too.
    Lua(R"(
        alive = GameObjectPool.AliveCount("fish")
        total = GameObjectPool.PoolObjCount("fish")
        nested = GameObjectPool.PoolGameObj ~= nil
        local c = GameObjectPool.Dequeue("fish", 0)
        c:GetComponent("PoolGameObj"):DoRecovery(0)
        afterDo = GameObjectPool.PoolObjCount("fish")
        GameObjectPool.ClearCache("fish")
        cleared = GameObjectPool.HasPool("fish")
        GameObjectPool.NewPool("x", SceneObject.New("X"), 1, true)
        GameObjectPool.NewPool("t", ResourceMgr.Instance:LoadUObject("game/fish", "Fish"), 1, true)
        GameObjectPool.ClearAll()
        none = GameObjectPool.HasPool("x")
    )");
    // Ends the frame so that the destroyed template is really gone before it is loaded again.
    Frame();
    // The template went with its pool; loading it again gives a live one.
    Lua(R"(reloaded = ResourceMgr.Instance:LoadGameObject("game/fish", "Fish").name)");
    EXPECT_EQ(Global("reloaded"), "Fish");
    EXPECT_EQ(Global("alive"), "0");
    EXPECT_EQ(Global("total"), "0"); // the timed return found the new bound 0 and destroyed b
    EXPECT_EQ(Global("nested"), "true");
    EXPECT_EQ(Global("afterDo"), "0");
    EXPECT_EQ(Global("cleared"), "false");
    EXPECT_EQ(Global("none"), "false");
}

} // namespace
