/*
 * Tests animation from the bottom up: curve sampling and time wrapping as plain calculations, then
 * parse errors of clip files, then clips played on scene objects, and last the state machine of
 * Animator. The tests that play clips create assets from JSON text, advance the engine by chosen
 * steps and compare transforms, weights or state names with values that follow from the elapsed
 * time. In the Animator tests parameters are set between steps, and their effect on the current
 * state is read after the next step.
 */
#include "engine/AnimClips.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumbera {
namespace {

using test::Clip;

TEST(AnimCurve, SamplesAtKeysAndBetweenPerInterpolation) {
    // The curve runs from 0 at time 0 to 2 at time 1. Constant holds 0 until the next key is
    // reached. Smooth at 0.25 gives 2 * (3 * 0.25^2 - 2 * 0.25^3) = 2 * 0.15625 = 0.3125. Times
    // before the first key or after the last one, here -1 and 3, take the value of the nearest
    // key.
    struct Case {
        const char* interpolation;
        float time;
        float expected;
    } cases[] = {
        {"constant", 0.5f, 0}, {"constant", 1, 2},         {"linear", 0.5f, 1}, {"linear", 0.25f, 0.5f},
        {"smooth", 0.5f, 1},   {"smooth", 0.25f, 0.3125f}, {"smooth", -1, 0},   {"smooth", 3, 2},
    };
    for (const Case& c : cases) {
        // The first letter of the name picks the kind: c for constant, l for linear, anything else
        // smooth. The first key's kind rules the stretch up to the second key.
        AnimationCurve curve({{0, 0, 0, 0,
                               c.interpolation[0] == 'c'   ? KeyInterpolation::Constant
                               : c.interpolation[0] == 'l' ? KeyInterpolation::Linear
                                                           : KeyInterpolation::Smooth},
                              {1, 2}});
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5) << c.interpolation << " at " << c.time;
    }
}

TEST(AnimCurve, WrapModesMapPlayingTime) {
    // All rows use a length of 1. Loop at 2.0 gives 0, the start of a new cycle, not 1. PingPong
    // repeats every 2: 1.25 is on the way back, 2 - 1.25 = 0.75, and 2.25 is 0.25 into the next
    // way out. Once and ClampForever both stop at the length, and a negative time is raised to 0.
    struct Case {
        WrapMode mode;
        double time, expected;
    } cases[] = {
        {WrapMode::Once, 1.5, 1},        {WrapMode::ClampForever, 2.5, 1}, {WrapMode::Loop, 1.25, 0.25},
        {WrapMode::Loop, 2.0, 0},        {WrapMode::PingPong, 1.25, 0.75}, {WrapMode::PingPong, 2.25, 0.25},
        {WrapMode::ClampForever, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WrapTime(c.time, 1.0, c.mode), c.expected, 1e-9) << WrapModeName(c.mode) << " " << c.time;
}

TEST(AnimClip, BadFilesNameTheJsonPath) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"bindings": [{"property": "size", "keys": [[0, 1]]}]})", "/bindings/0/property: unknown property 'size'"},
        {R"({"bindings": [{"property": "alpha", "keys": []}]})", "/bindings/0/keys: a binding has at least one key"},
        {R"({"wrapMode": "bounce"})", "/wrapMode: unknown wrap mode 'bounce'"},
        {R"({"length": 1, "events": [{"time": 2, "function": "F"}]})", "/events/0/time: the event lies after"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseAnimationClipJson(c.json, error));
        // rfind from position 0 finds the text only at the very start, so this is a prefix check,
        // and a row may give just the beginning of a message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(AnimClip, AnimationAppliesPropertiesToAChildPath) {
    Engine engine;
    SceneObject* root = engine.CreateObject("Fish");
    SceneObject* body = engine.CreateObject("Body", engine.CreateObject("Parts", root));
    AnimationClip* clip = Clip(engine, "swim", R"({"length": 1, "wrapMode": "loop", "bindings": [
        {"path": "Parts/Body", "property": "localPosition.x", "keys": [{"time": 0, "value": 0, "interpolation": "linear"}, [1, 10]]},
        {"path": "Parts/Body", "property": "localRotation.z", "keys": [{"time": 0, "value": 0, "interpolation": "linear"}, [1, 90]]},
        {"path": "Parts/Body", "property": "localScale.y", "keys": [{"time": 0, "value": 1, "interpolation": "linear"}, [1, 3]]},
        {"path": "Parts/Body", "property": "active", "keys": [{"time": 0, "value": true}, {"time": 0.75, "value": false}]}]})");
    auto* anim = root->AddComponent<Animation>();
    anim->clips = {clip};
    anim->clip = clip;
    // Starts playback at time 0, so the next step lands exactly halfway: x is 5, the angle 45, and
    // the scale, going from 1 to 3, is 2.
    engine.Step(0);
    engine.Step(0.5);
    EXPECT_NEAR(body->GetTransform().LocalPosition().x, 5, 1e-4);
    EXPECT_NEAR(body->GetTransform().LocalEulerAngles().z, 45, 1e-3);
    EXPECT_NEAR(body->GetTransform().LocalScale().y, 2, 1e-4);
    EXPECT_TRUE(body->ActiveSelf());
    // Time 0.8 is past the key at 0.75 that turns the body off. The Animation sits on the root,
    // which stays active, so it goes on playing.
    engine.Step(0.3);
    EXPECT_FALSE(body->ActiveSelf());
    EXPECT_TRUE(anim->IsPlaying("swim"));
    EXPECT_NEAR(anim->GetState("swim")->NormalizedTime(), 0.8, 1e-6);
}

TEST(AnimClip, CrossFadeMovesWeightsOverTime) {
    Engine engine;
    SceneObject* root = engine.CreateObject("Fish");
    AnimationClip* a = Clip(
        engine, "a",
        R"({"length": 1, "wrapMode": "loop", "bindings": [{"property": "localPosition.x", "keys": [[0, 0], [1, 0]]}]})");
    AnimationClip* b = Clip(
        engine, "b",
        R"({"length": 1, "wrapMode": "loop", "bindings": [{"property": "localPosition.x", "keys": [[0, 10], [1, 10]]}]})");
    auto* anim = root->AddComponent<Animation>();
    anim->clips = {a, b};
    // Automatic play is off, so the Play and CrossFade calls below decide alone what runs.
    anim->playAutomatically = false;
    engine.Step(0);
    anim->Play("a");
    anim->CrossFade("b", 1.0f);
    // The fade lasts 1 s, so the weight of b equals the time passed and a has the rest. As a holds
    // x at 0 and b holds it at 10, x is ten times the weight of b: 0.25 gives 2.5.
    struct Row {
        double dt;
        float wa, wb, x;
    } rows[] = {{0.25, 0.75f, 0.25f, 2.5f}, {0.25, 0.5f, 0.5f, 5}, {0.5, 0, 1, 10}};
    for (const Row& r : rows) {
        engine.Step(r.dt);
        EXPECT_NEAR(anim->GetState("b")->weight, r.wb, 1e-5);
        EXPECT_NEAR(anim->GetState("a")->weight, r.wa, 1e-5);
        EXPECT_NEAR(root->GetTransform().LocalPosition().x, r.x, 1e-4);
    }
    // A clip that has faded out completely is stopped, not kept running with weight 0.
    EXPECT_FALSE(anim->IsPlaying("a"));
    EXPECT_TRUE(anim->IsPlaying("b"));
}

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorController* Controller(const std::string& json) {
        std::string error;
        auto data = ParseAnimatorControllerJson(json, error);
        EXPECT_TRUE(data) << error;
        auto* c = engine.CreateAsset<AnimatorController>("Fish", data ? std::move(*data) : AnimatorControllerData{});
        // Each state that names a clip gets the fixture's one clip, whatever name it gives; a
        // state without a clip name is left without one.
        for (auto& layer : c->Data().layers)
            for (auto& s : layer.states)
                if (!s.clipAsset.empty()) s.clip = clip;
        return c;
    }
    Engine engine;
    AnimationClip* clip = Clip(
        engine, "loop",
        R"({"length": 1, "wrapMode": "loop", "bindings": [{"property": "localPosition.x", "keys": [[0, 0], [1, 1]]}]})");
    SceneObject* fish = engine.CreateObject("Fish");
    Animator* animator = fish->AddComponent<Animator>();
};

TEST_F(AnimatorTest, TransitionsOnConditionsAndExitTime) {
    animator->SetController(
        Controller(R"({"parameters": [{"name": "hurt", "type": "trigger"}, {"name": "speed", "type": "float"}],
      "layers": [{"name": "Base", "defaultState": "idle", "states": [
        {"name": "idle", "clip": "loop", "transitions": [{"to": "swim", "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 0.5}]},
                                                         {"to": "hurt", "conditions": [{"parameter": "hurt", "mode": "if"}]}]},
        {"name": "swim", "clip": "loop", "transitions": [{"to": "idle", "hasExitTime": true, "exitTime": 0.5}]},
        {"name": "hurt", "clip": "loop", "transitions": [{"to": "idle", "conditions": [{"parameter": "hurt", "mode": "if"}]}]}]}]})"));
    engine.Step(0.1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("idle"));
    animator->SetFloat("speed", 1);
    engine.Step(0.1);
    // IsName accepts the state's name with its layer in front as well as the bare name used
    // elsewhere.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base.swim"));
    // Set back to 0 so that idle does not lead straight to swim again once the exit time brings
    // the animator back.
    animator->SetFloat("speed", 0);
    // swim has played 0.3 of its 1 s clip, short of the exit time 0.5; the second step of 0.3
    // takes it to 0.6 and so back to idle.
    engine.Step(0.3);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("swim"));
    engine.Step(0.3);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("idle"));
    // The trigger is consumed by the transition into hurt: hurt's own transition back does not see it.
    animator->SetTrigger("hurt");
    engine.Step(0.1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("hurt"));
    // One more step gives hurt the chance to leave; it would go back to idle here if the trigger
    // were still set.
    engine.Step(0.1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("hurt"));
    EXPECT_FALSE(animator->GetBool("hurt"));
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("hurt"));
    // FNV-1a of "idle", worked out apart.
    EXPECT_EQ(Animator::StringToHash("idle"), int32_t(0xc301cf93u));
}

TEST_F(AnimatorTest, AnyStateCrossFadeAndMissingNamesLoggedOnce) {
    animator->SetController(Controller(R"({"parameters": [{"name": "die", "type": "trigger"}],
      "layers": [{"name": "Base", "states": [{"name": "idle", "clip": "loop"}, {"name": "die", "clip": "loop"}],
                  "anyStateTransitions": [{"to": "die", "duration": 0.5, "conditions": [{"parameter": "die", "mode": "if"}]}]}]})"));
    std::vector<std::string> lines;
    // The sink collects every entry logged from here on, so the size check at the end would also
    // catch a line nobody expected.
    engine.GetLog().AddSink([&](const LogEntry& e) { lines.push_back(e.text); });
    engine.Step(0.1);
    // The transition belongs to the layer, not to idle, which has none of its own.
    animator->SetTrigger("die");
    engine.Step(0.1);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("die"));
    // The fade of 0.5 s is half done here; the next step brings it to 0.55 s and ends it.
    engine.Step(0.25);
    EXPECT_TRUE(animator->IsInTransition(0));
    engine.Step(0.3);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("die"));
    // Three rounds with the same two unknown names must leave two lines, one for each name, and
    // must not throw.
    for (int i = 0; i < 3; ++i) {
        animator->SetBool("missing", true);
        animator->Play("nowhere");
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("no parameter 'missing'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("no state 'nowhere'"), std::string::npos) << lines[1];
    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("idle")));
    EXPECT_FALSE(animator->HasState(0, Animator::StringToHash("walk")));
}

} // namespace
} // namespace lumbera
