// Clip animation and the animator driven from Lua against a real engine.
#include "script/binding/AnimApi.h"
#include "BindingTestFixture.h"
#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "script/binding/EngineApi.h"

namespace lumbera::script::test {
namespace {

// Lua chunks act on two objects that share one clip: Fish has an Animator with a small controller,
// Coin an Animation component. SetUp registers the component types, opens a Lua state with both
// bindings, parses the clip and the controller from JSON and builds the objects. The tests then
// alternate between script chunks and engine.Step, so a chunk checks what the step before it
// produced. Script globals such as animator and events carry over from chunk to chunk, while
// locals do not.
class AnimApiTest : public BindingTest {
protected:
    void SetUp() override {
        RegisterAnimComponents(engine.ComponentTypes());
        Open([](lua_State* L) {
            RegisterEngineApi(L);
            RegisterAnimApi(L);
        });
        std::string error;
        // The x position runs linearly from 0 at time 0 to 4 at time 2, so it is 2 at time 1,
        // where the event also sits. The second key uses the short form of time and value.
        auto walk = ParseAnimationClipJson(R"({"length": 2, "wrapMode": "loop", "bindings": [
            {"property": "localPosition.x", "keys": [{"time": 0, "value": 0, "interpolation": "linear"}, [2, 4]]}],
            "events": [{"time": 1, "function": "Step", "string": "left", "float": 0.5, "int": 3}]})",
                                           error);
        ASSERT_TRUE(walk) << error;
        clip = engine.CreateAsset<AnimationClip>("walk", std::move(*walk));
        // The one transition leads from any state to hurt when hit is set. The mult parameter
        // scales the speed of idle alone.
        auto controller = ParseAnimatorControllerJson(R"({"parameters": [{"name": "run", "type": "bool"},
            {"name": "hit", "type": "trigger"}, {"name": "mult", "type": "float", "default": 1}],
            "layers": [{"name": "Base", "states": [{"name": "idle", "clip": "walk", "speedParameter": "mult"},
              {"name": "run", "clip": "walk"}, {"name": "hurt", "clip": "walk"}],
              "anyStateTransitions": [{"to": "hurt", "conditions": [{"parameter": "hit", "mode": "if"}]}]}]})",
                                                      error);
        ASSERT_TRUE(controller) << error;
        auto* c = engine.CreateAsset<AnimatorController>("Fish", std::move(*controller));
        // The JSON refers to the clip by name; here each state gets the actual asset, before the
        // Animator receives the controller.
        for (auto& s : c->Data().layers[0].states) s.clip = clip;
        engine.CreateObject("Fish")->AddComponent<Animator>()->SetController(c);
        auto* a = engine.CreateObject("Coin")->AddComponent<Animation>();
        a->clips = {clip};
        // Without this the component could start by itself, and the script's first check expects
        // it to be idle.
        a->playAutomatically = false;
    }
    AnimationClip* clip = nullptr;
};

TEST_F(AnimApiTest, AnimatorMembers) {
    Run(R"lua(
        animator = SceneObject.Find('Fish'):GetComponent('Animator')
        assert(Animator.StringToHash('idle') == -1023291501)
        local clips = animator.runtimeAnimatorController.animationClips
        assert(#clips == 1 and clips[1].name == 'walk' and clips[1].length == 2)
        assert(animator:HasState(0, Animator.StringToHash('run')))
        assert(not animator:HasState(0, Animator.StringToHash('fly')))
        events = {}
        animator.onAnimationEvent = Animator_OnAnimationEvent(function(name, s, f, i)
            events[#events + 1] = name .. ':' .. s .. ':' .. f .. ':' .. i
        end)
        animator:SetFloat('mult', 2)
        assert(animator:GetFloat('mult') == 2)
    )lua");
    // This step takes no time, so the clip position checked later comes from the next step alone.
    engine.Step(0);
    // With mult at 2, half a second moves the clip by 1 of its 2 seconds: normalized time 0.5.
    // That lands exactly on the event, which must fire once.
    engine.Step(0.5);
    // The trigger is set and reset with no step between, so it must not lead to hurt. Play and
    // CrossFade show in the state info at once, before the engine steps again.
    Run(R"lua(
        local info = animator:GetCurrentAnimatorStateInfo(0)
        assert(info:IsName('idle') and info:IsName('Base.idle'))
        assert(math.abs(info.normalizedTime - 0.5) < 1e-6, info.normalizedTime)
        assert(info.length == 2 and info.loop and info.speedMultiplier == 2)
        assert(#events == 1 and events[1] == 'Step:left:0.5:3', events[1])
        animator:Play('run', 0, 0.25)
        assert(animator:GetCurrentAnimatorStateInfo(0).shortNameHash == Animator.StringToHash('run'))
        animator:SetTrigger('hit')
        animator:ResetTrigger('hit')
        animator:CrossFade(Animator.StringToHash('idle'), 0.5)
        assert(animator:IsInTransition(0))
        assert(animator:GetNextAnimatorStateInfo(0):IsName('idle'))
        animator.speed = 0
    )lua");
    engine.Step(1);
    Run(R"lua(
        assert(animator:IsInTransition(0)) -- speed 0 freezes
        animator.speed = 1
    )lua");
    engine.Step(1); // the cross-fade ends; it took no interruption
    // The trigger waits until the cross-fade is over, so the any-state transition starts from a
    // settled state.
    Run("assert(not animator:IsInTransition(0)) animator:SetTrigger('hit')");
    engine.Step(0.1);
    Run("assert(animator:GetCurrentAnimatorStateInfo(0):IsName('hurt'))");
}

TEST_F(AnimApiTest, AnimationMembers) {
    // The clip's loop mode reads as 1 in the script. An unknown state name gives nil, not an
    // error.
    Run(R"lua(
        anim = SceneObject.Find('Coin'):GetComponent('Animation')
        assert(anim:GetClipCount() == 1 and anim:GetClip('walk').name == 'walk')
        assert(not anim.isPlaying and anim:GetState('nope') == nil)
        assert(anim:Play('walk') and anim:IsPlaying('walk') and anim.isPlaying)
        local s = anim:GetState('walk')
        assert(s.name == 'walk' and s.length == 2 and s.wrapMode == 1 and s.enabled)
        s.speed = 2
    )lua");
    // At speed 2 this advances the state by 1 second, which is half the clip and puts x at 2.
    engine.Step(0.5);
    Run(R"lua(
        local s = anim:GetState('walk')
        assert(s.time == 1 and s.normalizedTime == 0.5, s.time)
        assert(SceneObject.Find('Coin').transform.localPosition.x == 2)
        anim:Stop()
        assert(not anim:IsPlaying('walk'))
    )lua");
}

} // namespace
} // namespace lumbera::script::test
