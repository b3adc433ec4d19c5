/*
 * Drives Delay through an engine stepped by hand with fixed frame times, so that each hide and
 * show falls on a known frame. The tests follow an object from its first step to the end of the
 * delay, then through reactivation and early destruction. The last one reaches the component by
 * type name, by field descriptor and through a copied object.
 */
#include "core/Delay.h"
#include "core/GameTimerTask.h"

#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <string>

using namespace lumbera;

namespace {

class DelayTest : public ::testing::Test {
protected:
    Engine engine;
};

TEST_F(DelayTest, HidesItsObjectForDelayTimeAfterStartThenShowsIt) {
    SceneObject* o = engine.CreateObject("Banner");
    auto* d = o->AddComponent<Delay>();
    EXPECT_FLOAT_EQ(d->delayTime, 1.0f);
    d->delayTime = 2;
    EXPECT_TRUE(o->ActiveSelf());
    engine.Step(0.3); // starts at 0.3 s: hidden until 2.3 s
    EXPECT_FALSE(o->ActiveSelf());
    for (int i = 0; i < 6; ++i) engine.Step(0.3); // 2.1 s
    EXPECT_FALSE(o->ActiveSelf());
    engine.Step(0.3); // 2.4 s
    EXPECT_TRUE(o->ActiveSelf());
}

TEST_F(DelayTest, DoesNotHideAgainWhenReactivated) {
    SceneObject* o = engine.CreateObject("Banner");
    o->AddComponent<Delay>()->delayTime = 0.5f;
    // The delay starts at 0.2 s and ends at 0.7 s, so the fourth step, at 0.8 s, is the first to
    // show the object.
    for (int i = 0; i < 4; ++i) engine.Step(0.2);
    ASSERT_TRUE(o->ActiveSelf());
    o->SetActive(false);
    o->SetActive(true);
    for (int i = 0; i < 10; ++i) engine.Step(0.2);
    EXPECT_TRUE(o->ActiveSelf());
}

TEST_F(DelayTest, DestroyedBeforeItsDelayEndsLeavesNothingBehind) {
    SceneObject* o = engine.CreateObject("Banner");
    o->AddComponent<Delay>()->delayTime = 0.5f;
    engine.Step(0.2);
    engine.Destroy(o);
    // Steps on to 1.2 s, past the 0.7 s at which the delay would have ended.
    for (int i = 0; i < 5; ++i) engine.Step(0.2);
    EXPECT_EQ(engine.FindByName("Banner"), nullptr);
}

TEST_F(DelayTest, TimerComponentsAreMadeByNameAndDelayTimeIsAField) {
    RegisterTimerComponents(engine.ComponentTypes());
    SceneObject* mgr = engine.CreateObject("GameMgr");
    EXPECT_NE(Cast<GameTimerTask>(mgr->AddComponent("GameTimerTask")), nullptr);

    SceneObject* o = engine.CreateObject("Banner");
    auto* d = Cast<Delay>(o->AddComponent("Delay"));
    ASSERT_NE(d, nullptr);
    const ComponentType* type = engine.ComponentTypes().Find("Delay");
    ASSERT_NE(type, nullptr);
    const FieldDescriptor* field = nullptr;
    for (const FieldDescriptor& f : type->fields)
        if (f.name == "delayTime") field = &f;
    ASSERT_NE(field, nullptr);

    field->set(*d, FieldValue(2.5));
    EXPECT_FLOAT_EQ(d->delayTime, 2.5f);
    // 2.5 has an exact float form, so it reads back equal to the value that was set.
    EXPECT_EQ(field->get(*d), FieldValue(2.5));
    field->set(*d, FieldValue(int64_t(3)));
    EXPECT_FLOAT_EQ(d->delayTime, 3.0f);

    LogCapture log(engine.GetLog());
    // A refused value leaves the field as it was, here the 3 set from an integer.
    field->set(*d, FieldValue(std::string("soon")));
    EXPECT_FLOAT_EQ(d->delayTime, 3.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cannot set field 'delayTime' of Delay on 'Banner': not a number"));

    SceneObject* copy = engine.Instantiate(*o);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<Delay>();
    ASSERT_NE(copied, nullptr);
    // 3 differs from the default of 1, so the copy must have taken it from its source.
    EXPECT_FLOAT_EQ(copied->delayTime, 3.0f);
}

} // namespace
