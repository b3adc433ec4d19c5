/*
 * Runs layered state machines: for each layer StepAnimation advances the clocks, completes a
 * finished fade, checks transitions and samples the result into the mixer, which writes to the
 * object once at the end. State times are normalised to the state's length, while fades count
 * seconds. Calls such as Play or SetBool edit the same layer and parameter records the step reads.
 * Ready must succeed before built_ is read, because it rebuilds those records when the controller
 * has changed. Callers name states and parameters by text or hash; a failed lookup is logged once
 * and changes nothing.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimHash.h"
#include "engine/scene/Engine.h"

#include <cmath>

namespace lumbera {

Animator::Animator(SceneObject& owner) : Component(owner), mixer_(std::make_unique<AnimationMixer>(owner)) {}

Animator::~Animator() = default;

int32_t Animator::StringToHash(std::string_view name) { return AnimHash(name); }

// Clearing built_ makes the next Ready() rebuild, so setting the same controller again also
// restarts its layers and resets its parameters.
void Animator::SetController(AnimatorController* controller) {
    controller_ = controller;
    built_ = nullptr;
}

void Animator::OnEnable() { GetEngine().Singleton<AnimationSystem>().Add(*this); }
void Animator::OnDisable() {
    // FindSingleton may give null, and then there is no list to leave.
    if (auto* system = GetEngine().FindSingleton<AnimationSystem>()) system->Remove(*this);
}

void Animator::LogOnce(const std::string& key, const std::string& line) {
    // insert reports whether the key was new. Keys hold the hash, so a lookup by name and one by
    // hash share a single warning.
    if (logged_.insert(key).second) GetEngine().GetLog().Warning(line);
}

// The controller's layers start in their default states, parameters at their defaults.
void Animator::Rebuild() {
    const AnimatorController* c = controller_.Get();
    built_ = c;
    builtId_ = c ? c->Id() : ObjectId{};
    mixer_->Clear();
    layers_.clear();
    params_.clear();
    stepStart_.clear();
    if (!c) return;
    // Filled before the layers, because StartTime below may read a cycle offset from params_.
    // Entries keep the controller's order, so one index serves both lists.
    for (const AnimParameter& p : c->Data().parameters)
        params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    for (const AnimLayerDef& l : c->Data().layers) {
        LayerRun run;
        run.current = l.defaultState;
        run.weight = l.weight;
        // defaultState is used as an index without a check, so a layer needs at least one state.
        run.currentTime = StartTime(l.states[size_t(l.defaultState)], kNoTime);
        layers_.push_back(run);
    }
    stepStart_.resize(layers_.size(), 0);
}

// Rebuilds lazily when the controller, its id or its number of layers differs from what was last
// built. False means there is nothing to run: no controller, or one without layers.
bool Animator::Ready() {
    const AnimatorController* c = controller_.Get();
    const ObjectId id = c ? c->Id() : ObjectId{};
    if (c != built_ || id != builtId_ || (c && layers_.size() != c->Data().layers.size())) Rebuild();
    return c != nullptr && !layers_.empty();
}

// Needs a successful Ready() first; neither index is checked.
const AnimStateDef& Animator::State(size_t layer, int index) const {
    return built_->Data().layers[layer].states[size_t(index)];
}

// In seconds, before any speed is applied. A missing or zero-length clip counts as 1, which keeps
// the division in Advance away from zero.
float Animator::StateLength(const AnimStateDef& s) const {
    const AnimationClip* clip = s.clip.Get();
    return clip && clip->Length() > 0 ? clip->Length() : 1.0f;
}

// A state speed of 2 with a parameter at 0.5 gives 1. A parameter index out of range leaves the
// state's own speed.
float Animator::StateSpeed(const AnimStateDef& s) const {
    float speed = s.speed;
    if (s.speedParameter >= 0 && size_t(s.speedParameter) < params_.size())
        speed *= params_[size_t(s.speedParameter)].f;
    return speed;
}

double Animator::StartTime(const AnimStateDef& s, float normalizedTime) const {
    // kNoTime is minus infinity, which equals itself, so a plain comparison recognises it. Other
    // values are used as given, including those above 1 or below 0.
    if (normalizedTime != kNoTime) return normalizedTime;
    if (s.cycleOffsetParameter >= 0 && size_t(s.cycleOffsetParameter) < params_.size())
        return params_[size_t(s.cycleOffsetParameter)].f;
    return s.cycleOffset;
}

// Moves one state's normalised clock and fires the events it passed. With dt 0.1, speed 2 and a 4
// second clip, time grows by 0.1 * 2 / 4 = 0.05. fresh tells the event search that this is the
// first advance since the state started, and is cleared afterwards even if the state has no clip.
void Animator::Advance(size_t layer, int state, double& time, bool& fresh, double dt) {
    const AnimStateDef& s = State(layer, state);
    const double before = time;
    time += dt * StateSpeed(s) / StateLength(s);
    // A clock running backwards, from a negative speed or dt, fires no events.
    if (const AnimationClip* clip = s.clip.Get(); clip && !clip->Events().empty() && time >= before) {
        const double len = StateLength(s);
        const WrapMode mode = clip->Loops() ? clip->GetWrapMode() : WrapMode::ClampForever;
        // Events are searched in seconds, so both ends are scaled back by the length.
        clip->ForEachEventBetween(before * len, time * len, fresh, mode, [&](const AnimationEvent& e) {
            DeliverAnimationEvent(GetSceneObject(), e, eventHandler_);
        });
    }
    fresh = false;
}

// All conditions must hold; an empty list holds at once, leaving the exit time alone to decide.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        const ParamValue& v = params_[size_t(c.parameter)];
        const AnimParameterType type = built_->Data().parameters[size_t(c.parameter)].type;
        const float number = type == AnimParameterType::Int ? float(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If:
            ok = v.b;
            break;
        case ConditionMode::IfNot:
            ok = !v.b;
            break;
        case ConditionMode::Greater:
            ok = number > c.threshold;
            break;
        case ConditionMode::Less:
            ok = number < c.threshold;
            break;
        case ConditionMode::Equals:
            // The threshold is rounded to the nearest whole number: 1.6 matches an integer
            // parameter of 2.
            ok = v.i == int(std::lround(c.threshold));
            break;
        case ConditionMode::NotEqual:
            ok = v.i != int(std::lround(c.threshold));
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// An exit time below 1 on a looping state is passed once per loop (at k + exitTime); otherwise once, at exitTime.
bool Animator::ExitTimeReached(const AnimTransition& t, const AnimStateDef& s, double before, double after) const {
    if (!t.hasExitTime) return true;
    const AnimationClip* clip = s.clip.Get();
    const bool loops = clip && clip->Loops();
    // Shifting both times by exitTime turns the crossing into a change of whole number. With
    // exitTime 0.75, a step from 1.7 to 1.8 compares floor(1.05) = 1 with floor(0.95) = 0 and
    // fires; the next step, 1.8 to 1.9, gives 1 and 1 and does not.
    if (loops && t.exitTime < 1) return std::floor(after - t.exitTime) > std::floor(before - t.exitTime);
    return after >= t.exitTime;
}

// Begins a fade from the layer's current state, or jumps if it has no duration. The caller has
// already checked conditions and exit time.
void Animator::StartTransition(size_t layer, const AnimTransition& t) {
    LayerRun& run = layers_[layer];
    // Starting the transition uses up its triggers. Parameters are shared by the layers, so a
    // trigger spent by layer 0 is already off when layer 1 checks in the same step.
    for (const AnimCondition& c : t.conditions)
        if (built_->Data().parameters[size_t(c.parameter)].type == AnimParameterType::Trigger)
            params_[size_t(c.parameter)].b = false;
    // The interrupted fade's destination becomes the source of the new one. Otherwise current
    // stays as it is and the old next is simply replaced.
    if (run.next >= 0 && run.interruption == InterruptionSource::Destination) {
        run.current = run.next;
        run.currentTime = run.nextTime;
    }
    // A normalised duration of 0.25 from a 2 second state fades for 0.5 seconds. This reads
    // run.current, so it must follow the promotion above.
    const double seconds = t.fixedDuration ? t.duration : t.duration * StateLength(State(layer, run.current));
    // Jumping here means next is set only together with a fadeSeconds above zero, which Sample
    // relies on when it divides.
    if (seconds <= 0) {
        run.current = t.destination;
        run.currentTime = t.offset;
        run.currentFresh = true;
        run.next = -1;
        return;
    }
    run.next = t.destination;
    run.nextTime = t.offset;
    run.nextFresh = true;
    run.fadeElapsed = 0;
    run.fadeSeconds = seconds;
    run.interruption = t.interruption;
}

// Starts at most one transition per call: any-state transitions come first, then the state's own,
// each in list order, and the first that matches wins.
void Animator::CheckTransitions(size_t layer) {
    LayerRun& run = layers_[layer];
    const AnimLayerDef& def = built_->Data().layers[layer];
    const bool fading = run.next >= 0;
    if (fading && run.interruption == InterruptionSource::None) return;
    for (const AnimTransition& t : def.anyStateTransitions) {
        // When no fade runs, next is -1 and matches no destination, so just the current state is
        // ruled out.
        if (!t.canTransitionToSelf && (t.destination == run.current || t.destination == run.next)) continue;
        if (ConditionsHold(t)) return StartTransition(layer, t);
    }
    // The state whose transitions may fire: the current one, or while fading the side the interruption names.
    const bool fromNext = fading && run.interruption == InterruptionSource::Destination;
    const int from = fromNext ? run.next : run.current;
    const double before = fromNext ? run.nextTime : stepStart_[layer];
    const double after = fromNext ? run.nextTime : run.currentTime;
    const AnimStateDef& s = State(layer, from);
    for (const AnimTransition& t : s.transitions) {
        // While fading, a transition to either side of the fade is passed over, so the fade is not
        // restarted towards a state it already involves.
        if (fading && (t.destination == run.next || t.destination == run.current)) continue;
        if (ConditionsHold(t) && ExitTimeReached(t, s, before, after)) return StartTransition(layer, t);
    }
}

// Gives the layer's one or two states to the mixer and closes the layer. A fade 0.1 seconds into
// 0.4 has w = 0.25, so the current state gets 0.75 and the next 0.25.
void Animator::Sample(size_t layer) {
    const LayerRun& run = layers_[layer];
    const float w = run.next >= 0 ? float(run.fadeElapsed / run.fadeSeconds) : 0.0f;
    auto add = [&](int state, double time, float weight) {
        const AnimStateDef& s = State(layer, state);
        const AnimationClip* clip = s.clip.Get();
        // A state without a clip adds nothing, so its share of the weight stays with the values
        // the object already had.
        if (!clip) return;
        const double len = StateLength(s);
        const WrapMode mode = clip->Loops() ? clip->GetWrapMode() : WrapMode::ClampForever;
        mixer_->Add(*clip, WrapTime(time * len, clip->Length(), mode), weight);
    };
    add(run.current, run.currentTime, 1 - w);
    if (run.next >= 0) add(run.next, run.nextTime, w);
    // The first layer counts in full, whatever weight its definition gives.
    mixer_->EndLayer(layer == 0 ? 1.0f : run.weight);
}

void Animator::StepAnimation(double dt) {
    if (!Ready()) return;
    dt *= speed_;
    mixer_->Begin();
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        // Saved before Advance, as exit times compare the clock before and after the step.
        stepStart_[l] = run.currentTime;
        Advance(l, run.current, run.currentTime, run.currentFresh, dt);
        if (run.next >= 0) {
            Advance(l, run.next, run.nextTime, run.nextFresh, dt);
            run.fadeElapsed += dt;
            // The destination takes over with its clock running on. stepStart_ is set to that same
            // clock, because the old value belonged to the state just left.
            if (run.fadeElapsed >= run.fadeSeconds) {
                run.current = run.next;
                run.currentTime = run.nextTime;
                run.next = -1;
                stepStart_[l] = run.currentTime;
            }
        }
        // Checked before sampling, so a transition without duration already shows its new state
        // this frame.
        CheckTransitions(l);
        Sample(l);
    }
    mixer_->Apply();
}

// Resolves a state hash to a layer and state index. A negative layer searches them in order and
// takes the first match. name serves only the warning, and the outputs are left untouched on
// failure.
bool Animator::FindTarget(int32_t hash, int layer, size_t& layerOut, int& stateOut, std::string_view name) {
    if (!Ready()) {
        LogOnce("controller", "Animator on '" + GetSceneObject().Name() + "': no animator controller");
        return false;
    }
    const auto& layers = built_->Data().layers;
    for (size_t l = 0; l < layers.size(); ++l) {
        if (layer >= 0 && size_t(layer) != l) continue;
        const int s = layers[l].FindState(hash);
        if (s >= 0) {
            layerOut = l;
            stateOut = s;
            return true;
        }
    }
    const std::string what = name.empty() ? "hash " + std::to_string(hash) : "'" + std::string(name) + "'";
    LogOnce("state " + std::to_string(hash), "Animator on '" + GetSceneObject().Name() + "': no state " + what +
                                                 " in controller '" + built_->Name() + "'" +
                                                 (layer >= 0 ? " layer " + std::to_string(layer) : std::string()));
    return false;
}

void Animator::Play(int32_t stateHash, int layer, float normalizedTime) {
    size_t l = 0;
    int s = 0;
    if (!FindTarget(stateHash, layer, l, s, {})) return;
    LayerRun& run = layers_[l];
    run.current = s;
    run.currentTime = StartTime(State(l, s), normalizedTime);
    run.currentFresh = true;
    // Drops a running fade, so the state shows at full weight from the next sample.
    run.next = -1;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    size_t l = 0;
    int s = 0;
    // Looked up by text first so that a warning can quote the name; the hash overload then gets
    // the layer found here.
    if (!FindTarget(AnimHash(state), layer, l, s, state)) return;
    Play(State(l, s).shortHash, int(l), normalizedTime);
}

// Builds a transition by hand and starts it at once. It has no conditions, so it spends no
// triggers, and its interruption stays None, so the controller's own transitions wait until the
// fade ends. A negative duration becomes 0, which jumps.
void Animator::CrossFade(int32_t stateHash, float normalizedDuration, int layer, float normalizedTime) {
    size_t l = 0;
    int s = 0;
    if (!FindTarget(stateHash, layer, l, s, {})) return;
    AnimTransition t;
    t.destination = s;
    t.duration = normalizedDuration < 0 ? 0 : normalizedDuration;
    t.offset = float(StartTime(State(l, s), normalizedTime));
    // Cross-fades from scripts come in whole: the running one is replaced.
    layers_[l].next = -1;
    StartTransition(l, t);
}

void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer, float normalizedTime) {
    size_t l = 0;
    int s = 0;
    if (!FindTarget(AnimHash(state), layer, l, s, state)) return;
    CrossFade(State(l, s).shortHash, normalizedDuration, int(l), normalizedTime);
}

// Gives the index into params_, or -1 after logging once that the controller, the parameter or the
// type does not fit. Setters then do nothing and getters return 0 or false.
int Animator::Param(int32_t hash, std::string_view name, AnimParameterType type) {
    if (!Ready()) {
        LogOnce("controller", "Animator on '" + GetSceneObject().Name() + "': no animator controller");
        return -1;
    }
    const int i = built_->Data().FindParameter(hash);
    const std::string what = name.empty() ? "hash " + std::to_string(hash) : "'" + std::string(name) + "'";
    if (i < 0) {
        LogOnce("parameter " + std::to_string(hash), "Animator on '" + GetSceneObject().Name() + "': no parameter " +
                                                         what + " in controller '" + built_->Name() + "'");
        return -1;
    }
    const AnimParameterType actual = built_->Data().parameters[size_t(i)].type;
    // Bool and Trigger both live in ParamValue::b, so either kind of call may reach either type.
    // Float and Int are not interchangeable.
    const bool boolLike = [](AnimParameterType t) {
        return t == AnimParameterType::Bool || t == AnimParameterType::Trigger;
    }(type) && (actual == AnimParameterType::Bool || actual == AnimParameterType::Trigger);
    if (actual != type && !boolLike) {
        LogOnce("type " + std::to_string(hash), "Animator on '" + GetSceneObject().Name() + "': parameter " + what +
                                                    " of controller '" + built_->Name() + "' is of another type");
        return -1;
    }
    return i;
}

void Animator::SetFloat(int32_t hash, float v) {
    if (int i = Param(hash, {}, AnimParameterType::Float); i >= 0) params_[size_t(i)].f = v;
}
float Animator::GetFloat(int32_t hash) {
    const int i = Param(hash, {}, AnimParameterType::Float);
    return i >= 0 ? params_[size_t(i)].f : 0.0f;
}
void Animator::SetInteger(int32_t hash, int v) {
    if (int i = Param(hash, {}, AnimParameterType::Int); i >= 0) params_[size_t(i)].i = v;
}
int Animator::GetInteger(int32_t hash) {
    const int i = Param(hash, {}, AnimParameterType::Int);
    return i >= 0 ? params_[size_t(i)].i : 0;
}
void Animator::SetBool(int32_t hash, bool v) {
    if (int i = Param(hash, {}, AnimParameterType::Bool); i >= 0) params_[size_t(i)].b = v;
}
bool Animator::GetBool(int32_t hash) {
    const int i = Param(hash, {}, AnimParameterType::Bool);
    return i >= 0 && params_[size_t(i)].b;
}
// Stays on across steps until a transition with a condition on it starts, or until it is reset.
void Animator::SetTrigger(int32_t hash) {
    if (int i = Param(hash, {}, AnimParameterType::Trigger); i >= 0) params_[size_t(i)].b = true;
}
void Animator::ResetTrigger(int32_t hash) {
    if (int i = Param(hash, {}, AnimParameterType::Trigger); i >= 0) params_[size_t(i)].b = false;
}

// The overloads by name hash the text on each call and pass it along so that a warning can quote
// it.
void Animator::SetFloat(std::string_view n, float v) {
    if (int i = Param(AnimHash(n), n, AnimParameterType::Float); i >= 0) params_[size_t(i)].f = v;
}
float Animator::GetFloat(std::string_view n) {
    const int i = Param(AnimHash(n), n, AnimParameterType::Float);
    return i >= 0 ? params_[size_t(i)].f : 0.0f;
}
void Animator::SetInteger(std::string_view n, int v) {
    if (int i = Param(AnimHash(n), n, AnimParameterType::Int); i >= 0) params_[size_t(i)].i = v;
}
int Animator::GetInteger(std::string_view n) {
    const int i = Param(AnimHash(n), n, AnimParameterType::Int);
    return i >= 0 ? params_[size_t(i)].i : 0;
}
void Animator::SetBool(std::string_view n, bool v) {
    if (int i = Param(AnimHash(n), n, AnimParameterType::Bool); i >= 0) params_[size_t(i)].b = v;
}
bool Animator::GetBool(std::string_view n) {
    const int i = Param(AnimHash(n), n, AnimParameterType::Bool);
    return i >= 0 && params_[size_t(i)].b;
}
void Animator::SetTrigger(std::string_view n) {
    if (int i = Param(AnimHash(n), n, AnimParameterType::Trigger); i >= 0) params_[size_t(i)].b = true;
}
void Animator::ResetTrigger(std::string_view n) {
    if (int i = Param(AnimHash(n), n, AnimParameterType::Trigger); i >= 0) params_[size_t(i)].b = false;
}

// Needs a successful Ready() and valid indexes, which the public callers check.
AnimatorStateInfo Animator::Info(size_t layer, int state, double time) const {
    AnimatorStateInfo info;
    const AnimLayerDef& l = built_->Data().layers[layer];
    const AnimStateDef& s = l.states[size_t(state)];
    info.fullPathHash = info.nameHash = s.fullHash;
    info.shortNameHash = s.shortHash;
    info.normalizedTime = float(time);
    info.length = StateLength(s);
    info.loop = s.clip && s.clip->Loops();
    info.speed = s.speed;
    // Divides the state's own speed back out: speed 2 with a parameter at 1.5 gives 3 / 2 = 1.5. A
    // speed of 0 divides by 1 instead and gives 0.
    info.speedMultiplier = StateSpeed(s) / (s.speed != 0 ? s.speed : 1);
    info.name = s.name;
    info.fullPath = l.name + "." + s.name;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    if (!Ready() || layer < 0 || size_t(layer) >= layers_.size()) return {};
    return Info(size_t(layer), layers_[size_t(layer)].current, layers_[size_t(layer)].currentTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) {
    if (!Ready() || layer < 0 || size_t(layer) >= layers_.size() || layers_[size_t(layer)].next < 0) return {};
    return Info(size_t(layer), layers_[size_t(layer)].next, layers_[size_t(layer)].nextTime);
}

bool Animator::IsInTransition(int layer) {
    return Ready() && layer >= 0 && size_t(layer) < layers_.size() && layers_[size_t(layer)].next >= 0;
}

// Asks the controller directly, without Ready(), so it neither rebuilds the layers nor logs a
// miss.
bool Animator::HasState(int layer, int32_t stateHash) const {
    const AnimatorController* c = controller_.Get();
    if (!c || layer < 0 || size_t(layer) >= c->Data().layers.size()) return false;
    return c->Data().layers[size_t(layer)].FindState(stateHash) >= 0;
}

int Animator::LayerCount() const {
    const AnimatorController* c = controller_.Get();
    return c ? int(c->Data().layers.size()) : 0;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || size_t(layer) >= layers_.size()) return 0;
    // Layer 0 reports the full weight Sample gives it.
    return layer == 0 ? 1.0f : layers_[size_t(layer)].weight;
}

// Layer 0 is refused, since its weight is fixed. Others are clamped to 0..1, so 1.5 becomes 1, and
// last until the next rebuild.
void Animator::SetLayerWeight(int layer, float weight) {
    if (!Ready() || layer <= 0 || size_t(layer) >= layers_.size()) return;
    layers_[size_t(layer)].weight = weight < 0 ? 0 : (weight > 1 ? 1 : weight);
}

} // namespace lumbera
