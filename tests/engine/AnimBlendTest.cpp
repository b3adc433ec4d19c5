/*
 * Plays small JSON clips through the Animation and Animator components and checks what reaches the
 * scene. A test builds a clip, attaches a player, moves time on with engine.Step and then compares
 * transforms, colours, alpha or sprites with values worked out by hand. The Animation tests cover
 * property targets, wrap modes, events and targets that come and go; the Animator tests cover
 * fades, layer weights, exit times, interruption and destroyed assets. The size of each step
 * matters, since the expected values follow from the time summed so far.
 */
#include "engine/AnimClips.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Texture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumbera {
namespace {

using test::Clip;

// A controller whose states all play the clip of their own name.
AnimatorController* Controller(Engine& engine, const std::string& json, const std::vector<AnimationClip*>& clips) {
    std::string error;
    auto data = ParseAnimatorControllerJson(json, error);
    EXPECT_TRUE(data) << error;
    // A text that does not parse fails the test but still gives an empty controller, so the caller
    // gets a usable pointer.
    auto* c = engine.CreateAsset<AnimatorController>("C", data ? std::move(*data) : AnimatorControllerData{});
    // Clips are matched by the state's clip entry, not by the state's name: a state "a" with
    // "clip": "zero" gets the clip named zero. A state whose entry matches none of the given clips
    // is left as it was parsed.
    for (auto& layer : c->Data().layers)
        for (auto& s : layer.states)
            for (AnimationClip* clip : clips)
                if (clip->Name() == s.clipAsset) s.clip = clip;
    return c;
}

// Only attaches and sets the clip; playback starts by itself during the engine's steps.
Animation* Play(SceneObject& o, AnimationClip* clip) {
    auto* anim = o.AddComponent<Animation>();
    anim->clips = {clip};
    anim->clip = clip;
    return anim;
}

TEST(AnimBlend, ColourAlphaAndSpriteReachTheirComponents) {
    Engine engine;
    auto* texture = engine.CreateAsset<Texture>("T", 4, 4);
    auto* a = engine.CreateAsset<Sprite>("A", Ref<Texture>(texture), Rect{0, 0, 2, 2});
    auto* b = engine.CreateAsset<Sprite>("B", Ref<Texture>(texture), Rect{2, 2, 2, 2});
    SceneObject* root = engine.CreateObject("Root");
    SceneObject* icon = engine.CreateObject("Icon", root);
    auto* image = icon->AddComponent<Image>();
    auto* group = icon->AddComponent<CanvasGroup>();
    SceneObject* fish = engine.CreateObject("Fish", root);
    auto* renderer = fish->AddComponent<SpriteRenderer>();
    AnimationClip* clip = Clip(engine, "flash", R"({"length": 1, "wrapMode": "clampForever", "bindings": [
        {"path": "Fish", "property": "color.g", "keys": [{"time": 0, "value": 1, "interpolation": "linear"}, [1, 0]]},
        {"path": "Fish", "property": "color.a", "keys": [[0, 0.5]]},
        {"path": "Icon", "property": "alpha", "keys": [{"time": 0, "value": 1, "interpolation": "linear"}, [1, 0]]},
        {"path": "Icon", "property": "color.r", "keys": [[0, 0.25]]},
        {"path": "Icon", "property": "sprite", "keys": [{"time": 0, "sprite": "A"}, {"time": 0.5, "sprite": "B"}]}]})");
    auto& sprites = clip->Bindings()[4].sprites;
    // The JSON names its sprites only by text, so the test fills in the pointers itself. Binding 4
    // is the fifth one, the icon's sprite, and the order follows its keys: a for time 0, b for
    // time 0.5.
    sprites = {a, b};
    Play(*root, clip);
    // The zero step starts playback, so the next step samples at 0.25, where the falling green and
    // alpha are 1 - 0.25 = 0.75.
    engine.Step(0);
    engine.Step(0.25);
    EXPECT_NEAR(renderer->Color().g, 0.75f, 1e-5);
    EXPECT_NEAR(renderer->Color().a, 0.5f, 1e-5);
    EXPECT_NEAR(renderer->Color().r, 1.0f, 1e-5); // not animated: kept
    EXPECT_NEAR(group->Alpha(), 0.75f, 1e-5);
    EXPECT_NEAR(image->Color().r, 0.25f, 1e-5);
    EXPECT_EQ(image->GetSprite(), a);
    // Time is now 0.75, past the sprite key at 0.5.
    engine.Step(0.5);
    EXPECT_EQ(image->GetSprite(), b);
    // Time 1.75 lies past the length of 1, and clampForever keeps the last key's value.
    engine.Step(1);
    EXPECT_NEAR(group->Alpha(), 0.0f, 1e-5); // held at the end
}

TEST(AnimBlend, OnceStopsAndGoesBackToTheStartPoseWhileLoopsFireEventsEachCycle) {
    Engine engine;
    SceneObject* o = engine.CreateObject("O");
    // No wrapMode is given, and the clip then plays once.
    AnimationClip* clip = Clip(engine, "hop", R"({"length": 1, "bindings": [
        {"property": "localPosition.y", "keys": [{"time": 0, "value": 0, "interpolation": "linear"}, [1, 1]]}],
        "events": [{"time": 0.5, "function": "Mid"}]})");
    Animation* anim = Play(*o, clip);
    std::vector<std::string> events;
    anim->SetEventHandler([&](const AnimationEvent& e) { events.push_back(e.functionName); });
    engine.Step(0);
    engine.Step(0.75);
    EXPECT_NEAR(o->GetTransform().LocalPosition().y, 0.75f, 1e-5);
    // 0.75 + 0.5 = 1.25 passes the end, so the clip stops and y returns to its value at time 0,
    // not to the 1 of the last key. The event at 0.5 was passed in the step before and does not
    // fire again.
    engine.Step(0.5);
    EXPECT_FALSE(anim->IsPlaying("hop"));
    EXPECT_NEAR(o->GetTransform().LocalPosition().y, 0.0f, 1e-5);
    EXPECT_EQ(events.size(), 1u);

    anim->GetState("hop")->wrapMode = WrapMode::Loop;
    anim->Play("hop");
    engine.Step(2.25); // passes 0.5, 1.5 (and, at most a few cycles a step, no more)
    EXPECT_EQ(events.size(), 3u);
    // 2.25 is two full cycles and a quarter, so y is 0.25.
    EXPECT_NEAR(o->GetTransform().LocalPosition().y, 0.25f, 1e-5);
    anim->GetState("hop")->wrapMode = WrapMode::PingPong;
    anim->GetState("hop")->time = 0.25;
    engine.Step(1.5); // 0.25 → 1.75: forward through 0.5, back at 1.5
    EXPECT_EQ(events.size(), 5u);
    // On the way back, time 1.75 is read as 2 - 1.75 = 0.25.
    EXPECT_NEAR(o->GetTransform().LocalPosition().y, 0.25f, 1e-5);
}

TEST(AnimBlend, ATargetThatDiesIsFoundAgainAtItsPath) {
    Engine engine;
    SceneObject* root = engine.CreateObject("Root");
    // Part is created and destroyed at once, so the path leads nowhere when the clip starts.
    engine.DestroyImmediate(engine.CreateObject("Part", root));
    AnimationClip* clip = Clip(engine, "c", R"({"length": 1, "wrapMode": "loop", "bindings": [
        {"path": "Part", "property": "localScale.x", "keys": [[0, 3]]}]})");
    Play(*root, clip);
    engine.Step(0.1); // no Part: nothing to write, nothing fails
    SceneObject* part = engine.CreateObject("Part", root);
    engine.Step(0.1);
    EXPECT_FLOAT_EQ(part->GetTransform().LocalScale().x, 3);
    // The new object takes the same name and path, and the next step has to write to it instead of
    // the dead one.
    engine.DestroyImmediate(part);
    SceneObject* again = engine.CreateObject("Part", root);
    engine.Step(0.1);
    EXPECT_FLOAT_EQ(again->GetTransform().LocalScale().x, 3);
    again->SetName("Moved");
    // Scale is put back to 1 because a write by the clip would show as 3; after the rename it has
    // to stay 1.
    again->GetTransform().SetLocalScale(glm::vec3(1));
    engine.Step(0.1);
    EXPECT_FLOAT_EQ(again->GetTransform().LocalScale().x, 1); // no longer at the path
}

class AnimatorBlend : public ::testing::Test {
protected:
    Engine engine;
    SceneObject* fish = engine.CreateObject("Fish");
    // The two clips hold x still, at 0 and at 10, so X() shows the blend alone, whatever the
    // playing time: x divided by 10 is the weight of ten.
    AnimationClip* zero = Clip(engine, "zero", R"({"length": 1, "wrapMode": "loop", "bindings": [
        {"property": "localPosition.x", "keys": [[0, 0], [1, 0]]}]})");
    AnimationClip* ten = Clip(engine, "ten", R"({"length": 1, "wrapMode": "loop", "bindings": [
        {"property": "localPosition.x", "keys": [[0, 10], [1, 10]]}]})");
    Animator* animator = fish->AddComponent<Animator>();
    float X() const { return fish->GetTransform().LocalPosition().x; }
};

TEST_F(AnimatorBlend, TransitionWeightsOverTime) {
    animator->SetController(Controller(engine, R"({"parameters": [{"name": "go", "type": "bool"}],
        "layers": [{"states": [{"name": "a", "clip": "zero", "transitions": [{"to": "b", "duration": 0.5,
          "conditions": [{"parameter": "go", "mode": "if"}]}]}, {"name": "b", "clip": "ten"}]}]})",
                                       {zero, ten}));
    engine.Step(0.1);
    animator->SetBool("go", true);
    engine.Step(0.1); // the transition starts at the end of this step
    // The fade lasts 0.5 s, so each step of 0.125 s adds a quarter of the weight: 0.25 gives x =
    // 2.5, 0.5 gives 5, 0.75 gives 7.5. The fourth step completes it, and the animator then no
    // longer reports a transition.
    struct Row {
        double dt;
        float x;
        bool fading;
    } rows[] = {{0.125, 2.5f, true}, {0.125, 5, true}, {0.125, 7.5f, true}, {0.125, 10, false}};
    for (const Row& r : rows) {
        engine.Step(r.dt);
        EXPECT_NEAR(X(), r.x, 1e-4);
        EXPECT_EQ(animator->IsInTransition(0), r.fading);
    }
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("b"));
}

TEST_F(AnimatorBlend, LayersOverrideByWeightAndExitTimesRepeatPerLoop) {
    animator->SetController(Controller(engine, R"({"layers": [
        {"name": "Base", "states": [{"name": "a", "clip": "zero"}]},
        {"name": "Top", "weight": 0.25, "states": [{"name": "b", "clip": "ten", "transitions": [
          {"to": "c", "hasExitTime": true, "exitTime": 0.5}]}, {"name": "c", "clip": "ten", "transitions": [
          {"to": "b", "hasExitTime": true, "exitTime": 0.5}]}]}]})",
                                       {zero, ten}));
    engine.Step(0.1);
    // The top layer has weight 0.25, so x is 0 * 0.75 + 10 * 0.25 = 2.5. With weight 1, set next,
    // it covers the base layer fully.
    EXPECT_NEAR(X(), 2.5f, 1e-4);
    animator->SetLayerWeight(1, 1);
    engine.Step(0.1);
    EXPECT_NEAR(X(), 10, 1e-4);
    // b passes 0.5 at 0.5 s: c starts at 0 and passes 0.5 after another 0.5 s.
    engine.Step(0.35);
    // The steps add up to 0.55 s, past the exit time of b. The clips are 1 s long, so exit times
    // read as seconds here.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("c"));
    engine.Step(0.45);
    // c has played 0.45 s, just short of its exit time; the 0.1 s that follows takes it past 0.5.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("c"));
    engine.Step(0.1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("b"));
}

TEST_F(AnimatorBlend, InterruptionSourceDecidesWhoMayCutIn) {
    struct Case {
        const char* interruption;
        const char* after;
    } cases[] = {{"none", "b"}, {"source", "c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interruption);
        // Each round sets a new controller on the same animator and needs it to begin in state a
        // again, since both transitions start there.
        animator->SetController(Controller(engine,
                                           std::string(R"({"parameters": [{"name": "go", "type": "trigger"},
            {"name": "stop", "type": "trigger"}], "layers": [{"states": [
              {"name": "a", "clip": "zero", "transitions": [
                {"to": "b", "duration": 1, "interruption": ")") +
                                               c.interruption +
                                               R"(", "conditions": [{"parameter": "go", "mode": "if"}]},
                {"to": "c", "conditions": [{"parameter": "stop", "mode": "if"}]}]},
              {"name": "b", "clip": "ten"}, {"name": "c", "clip": "zero"}]}]})",
                                           {zero, ten}));
        engine.Step(0.1);
        animator->SetTrigger("go");
        engine.Step(0.1);
        // The stop trigger must arrive in the middle of the fade to b; without a running fade the
        // two cases would test nothing about interruption.
        ASSERT_TRUE(animator->IsInTransition(0));
        animator->SetTrigger("stop");
        engine.Step(0.1);
        // Longer than the 1 s fade, so whichever transition won has finished. With "none" the fade
        // runs on to b, which has no way out; with "source" the other transition of a cuts in and
        // leads to c.
        engine.Step(1.5);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(c.after))
            << animator->GetCurrentAnimatorStateInfo(0).name;
    }
}

TEST_F(AnimatorBlend, AControllerOrClipDestroyedWhileRunningLeavesTheObjectAlone) {
    AnimatorController* c = Controller(engine, R"({"layers": [{"states": [{"name": "a", "clip": "ten"}]}]})", {ten});
    animator->SetController(c);
    engine.Step(0.1);
    EXPECT_NEAR(X(), 10, 1e-4);
    engine.DestroyImmediate(ten);
    // Moved by hand after the clip is gone: x has to stay 1, as a write from the clip would bring
    // back 10. The animator still reports state a, because the controller is alive.
    fish->GetTransform().SetLocalPosition(glm::vec3(1, 0, 0));
    engine.Step(0.1);
    EXPECT_NEAR(X(), 1, 1e-4);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("a"));
    engine.DestroyImmediate(c);
    engine.Step(0.1);
    // Without its controller the animator reports an empty state, with hash 0, and knows no state
    // names.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).shortNameHash, 0);
    EXPECT_FALSE(animator->HasState(0, Animator::StringToHash("a")));
}

} // namespace
} // namespace lumbera
