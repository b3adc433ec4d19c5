/*
 * Plays clips on a scene object by keeping a playback state for each clip and blending the enabled
 * ones. Play, CrossFade and Stop only change the states; StepAnimation later advances them, sends
 * their events and passes the weighted poses to the mixer. Name and index lookups first run
 * SyncStates, so changes to the public clip fields are picked up without a separate call. The
 * component joins the engine's AnimationSystem while enabled.
 */
#include "engine/anim/Animation.h"

#include "engine/scene/Engine.h"

namespace lumbera {

Animation::Animation(SceneObject& owner) : Component(owner), mixer_(std::make_unique<AnimationMixer>(owner)) {}
Animation::~Animation() = default;

// The states follow the clip list (and the default clip), keeping the states of clips still listed.
void Animation::SyncStates() {
    // Compared in place: this runs every frame and must not allocate.
    bool same = syncedFrom_.size() == clips.size() + 1 && syncedFrom_.back() == clip.Id();
    for (size_t i = 0; same && i < clips.size(); ++i) same = syncedFrom_[i] == clips[i].Id();
    if (same) return;
    // The record holds the ids of the listed clips and then the default clip's, so two clips make
    // three entries.
    syncedFrom_.clear();
    for (const auto& c : clips) syncedFrom_.push_back(c.Id());
    syncedFrom_.push_back(clip.Id());
    // One state per clip: a clip listed twice, or listed and also the default, is added once, and
    // null is skipped.
    auto add = [&](AnimationClip* c) {
        if (!c) return;
        for (const AnimationState& s : states_)
            if (s.clip.Get() == c) return;
        AnimationState s;
        s.clip = c;
        s.name = c->Name();
        s.wrapMode = c->GetWrapMode();
        states_.push_back(std::move(s));
    };
    for (const auto& c : clips) add(c.Get());
    add(clip.Get());
}

// A clip that already has a state gets no second one, only the new name. As a clip has one state,
// the name is moved from at most once.
void Animation::AddClip(AnimationClip* c, std::string name) {
    if (!c) return;
    clips.push_back(c);
    SyncStates();
    for (AnimationState& s : states_)
        if (s.clip.Get() == c) s.name = std::move(name);
}

// Names need not be unique; the first state with the name wins.
AnimationState* Animation::GetState(std::string_view name) {
    SyncStates();
    for (AnimationState& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

AnimationState* Animation::StateAt(size_t index) {
    SyncStates();
    return index < states_.size() ? &states_[index] : nullptr;
}

AnimationClip* Animation::GetClip(std::string_view name) {
    AnimationState* s = GetState(name);
    return s ? s->clip.Get() : nullptr;
}

// Counts states, so a clip listed twice counts once and a default clip outside the list counts
// too.
int Animation::GetClipCount() {
    SyncStates();
    return int(states_.size());
}

bool Animation::Play() {
    if (!clip) return false;
    SyncStates();
    for (AnimationState& s : states_)
        if (s.clip == clip) return Play(s.name);
    return false;
}

bool Animation::Play(std::string_view name) {
    AnimationState* target = GetState(name);
    if (!target) {
        GetEngine().GetLog().Warning("Animation on '" + GetSceneObject().Name() + "': no clip '" + std::string(name) +
                                     "'");
        return false;
    }
    for (AnimationState& s : states_) {
        s.enabled = false;
        s.weight = 0;
    }
    target->enabled = true;
    target->time = 0;
    target->weight = 1;
    // Ends a fade left over from CrossFade, which would otherwise go on pulling the weight away
    // from 1.
    target->fadeRate = 0;
    target->fresh = true;
    return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength) {
    AnimationState* target = GetState(name);
    if (!target) {
        Play(name); // logs
        return;
    }
    if (fadeLength <= 0) {
        Play(name);
        return;
    }
    // Weight per second: a fadeLength of 0.5 gives a rate of 2, so a step of 0.1 seconds moves a
    // weight by 0.2.
    const float rate = 1 / fadeLength;
    for (AnimationState& s : states_) {
        if (&s == target || !s.enabled) continue;
        s.fadeTarget = 0;
        s.fadeRate = rate;
    }
    // A target that is already playing keeps its time and weight, so fading back to it does not
    // jump.
    if (!target->enabled) {
        target->enabled = true;
        target->time = 0;
        target->weight = 0;
        target->fresh = true;
    }
    target->fadeTarget = 1;
    target->fadeRate = rate;
}

// The pose stays as it was last applied, since the mixer is not called here and StepAnimation
// returns early when nothing is enabled.
void Animation::Stop() {
    SyncStates();
    for (AnimationState& s : states_) {
        s.enabled = false;
        s.time = 0;
        s.weight = 0;
    }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) {
        s->enabled = false;
        s->time = 0;
        s->weight = 0;
    }
}

bool Animation::IsPlaying(std::string_view name) {
    AnimationState* s = GetState(name);
    return s && s->enabled;
}

bool Animation::IsPlayingAny() {
    SyncStates();
    for (const AnimationState& s : states_)
        if (s.enabled) return true;
    return false;
}

void Animation::Start() {
    if (playAutomatically) Play();
}

void Animation::OnEnable() { GetEngine().Singleton<AnimationSystem>().Add(*this); }
void Animation::OnDisable() {
    // FindSingleton is used here because Singleton would make a new system just to leave it.
    if (auto* system = GetEngine().FindSingleton<AnimationSystem>()) system->Remove(*this);
}

void Animation::StepAnimation(double dt) {
    SyncStates();
    bool any = false;
    for (AnimationState& s : states_) any = any || s.enabled;
    if (!any) return;
    mixer_->Begin();
    for (AnimationState& s : states_) {
        if (!s.enabled) continue;
        AnimationClip* c = s.clip.Get();
        if (!c) {
            s.enabled = false;
            continue;
        }
        const double before = s.time;
        s.time += dt * s.speed;
        if (s.fadeRate > 0) {
            const float step = float(dt) * s.fadeRate;
            s.weight = s.weight < s.fadeTarget ? std::min(s.fadeTarget, s.weight + step)
                                               : std::max(s.fadeTarget, s.weight - step);
            // The clamping above lands exactly on fadeTarget, so this comparison is reliable and
            // ends the fade.
            if (s.weight == s.fadeTarget) s.fadeRate = 0;
        }
        // Sent before the Once check below resets the time, so the stretch up to the clip's end is
        // still covered. The times are passed unwrapped, with the wrap mode beside them.
        c->ForEachEventBetween(before, s.time, s.fresh, s.wrapMode, [&](const AnimationEvent& e) {
            DeliverAnimationEvent(GetSceneObject(), e, eventHandler_);
        });
        s.fresh = false;
        double at = WrapTime(s.time, c->Length(), s.wrapMode);
        // Once: past the end the state stops and its pose goes back to the start.
        if (s.wrapMode == WrapMode::Once && s.time >= c->Length()) {
            // With a length of 1, time 0.95 and a step of 0.1 at speed 1 give 1.05. The state is
            // then off, but its start pose is still added to the mixer in this step.
            s.enabled = false;
            s.time = 0;
            at = 0;
        }
        // A state that has faded out leaves the blend here. One just starting to fade in may also
        // have weight 0, but its fadeTarget is 1, so it stays.
        if (s.fadeTarget == 0 && s.weight <= 0) {
            s.enabled = false;
            s.time = 0;
            continue;
        }
        mixer_->Add(*c, at, s.weight);
    }
    mixer_->EndLayer(1);
    mixer_->Apply();
}

} // namespace lumbera
