#pragma once

#include "engine/anim/AnimationMixer.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// One clip's playback in a clip-list animation.
struct AnimationState {
    Ref<AnimationClip> clip;
    std::string name;
    double time = 0;
    float speed = 1;
    float weight = 0;
    WrapMode wrapMode = WrapMode::Once;
    bool enabled = false;
    // Cross-fade: the weight moves toward fadeTarget at fadeRate per second; a state faded to 0 stops.
    float fadeTarget = 1;
    float fadeRate = 0;
    bool fresh = true;

    float Length() const { return clip ? clip->Length() : 0; }
    double NormalizedTime() const { return Length() > 0 ? time / Length() : 0; }
};

// The clip-list animation: named clips played, cross-faded and stopped by name, each with its state.
class Animation : public Component, public AnimationPlayer {
    LUMBERA_TYPE(Animation, Component)
public:
    explicit Animation(SceneObject& owner);
    ~Animation() override;

    std::vector<Ref<AnimationClip>> clips;
    Ref<AnimationClip> clip; // the default clip
    bool playAutomatically = true;

    // The default clip; false when there is none.
    bool Play();
    // Stops the others and plays the clip from its start; false (one warning) when there is no such clip.
    bool Play(std::string_view name);
    void CrossFade(std::string_view name, float fadeLength = 0.3f);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name);
    bool IsPlayingAny();
    AnimationState* GetState(std::string_view name);
    AnimationState* StateAt(size_t index);
    AnimationClip* GetClip(std::string_view name);
    int GetClipCount();
    void AddClip(AnimationClip* c, std::string name);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void StepAnimation(double dt) override;
    // Called for every event a playing clip passes, after the object's components got it as a message.
    void SetEventHandler(AnimationEventHandler handler, std::any scriptValue = {}) {
        eventHandler_ = std::move(handler);
        eventHandlerScript_ = std::move(scriptValue);
    }
    const std::any& EventHandlerScript() const { return eventHandlerScript_; }

private:
    void SyncStates();

    std::vector<AnimationState> states_;
    std::vector<ObjectId> syncedFrom_;
    std::unique_ptr<AnimationMixer> mixer_;
    AnimationEventHandler eventHandler_;
    std::any eventHandlerScript_;
};

} // namespace lumbera
