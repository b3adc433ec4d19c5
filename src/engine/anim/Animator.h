#pragma once

#include "engine/anim/AnimationMixer.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <any>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lumbera {

// What GetCurrentAnimatorStateInfo tells about a layer's state. normalizedTime keeps growing for a looping
// state (1 = one loop); length is the clip's (1 for a state without one); speed includes its multiplier.
struct AnimatorStateInfo {
    int32_t fullPathHash = 0;
    int32_t shortNameHash = 0;
    int32_t nameHash = 0; // the full path's hash
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    float speed = 1;
    float speedMultiplier = 1;
    std::string name;
    std::string fullPath;

    // The state's short name or "<layer>.<state>".
    bool IsName(std::string_view n) const { return !n.empty() && (n == name || n == fullPath); }
};

// An animator event as a clip fires it on the animator's object.
using AnimationEventHandler = std::function<void(const AnimationEvent&)>;

// Runs an animator controller's state machine on its object: per layer a current state (and, while a
// transition runs, the next one) sampled onto the object tree and blended by the layers' weights. Parameters
// and states that do not exist are logged once per animator and name and otherwise ignored.
class Animator : public Component, public AnimationPlayer {
    LUMBERA_TYPE(Animator, Component)
public:
    static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

    explicit Animator(SceneObject& owner);
    ~Animator() override;

    // The controller run; a change is picked up at the next step (the layers start over).
    Ref<AnimatorController> controller_;

    AnimatorController* Controller() const { return controller_.Get(); }
    void SetController(AnimatorController* controller);
    float Speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }

    // layer -1: the first layer that has the state. normalizedTime kNoTime: the state's cycle offset.
    void Play(int32_t stateHash, int layer = -1, float normalizedTime = kNoTime);
    void Play(std::string_view state, int layer = -1, float normalizedTime = kNoTime);
    void CrossFade(int32_t stateHash, float normalizedDuration, int layer = -1, float normalizedTime = kNoTime);
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedTime = kNoTime);

    void SetFloat(std::string_view name, float v);
    float GetFloat(std::string_view name);
    void SetInteger(std::string_view name, int v);
    int GetInteger(std::string_view name);
    void SetBool(std::string_view name, bool v);
    bool GetBool(std::string_view name);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetFloat(int32_t hash, float v);
    float GetFloat(int32_t hash);
    void SetInteger(int32_t hash, int v);
    int GetInteger(int32_t hash);
    void SetBool(int32_t hash, bool v);
    bool GetBool(int32_t hash);
    void SetTrigger(int32_t hash);
    void ResetTrigger(int32_t hash);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    // While no transition runs on the layer: an empty info (hashes 0).
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer);
    bool IsInTransition(int layer);
    bool HasState(int layer, int32_t stateHash) const;
    int LayerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    static int32_t StringToHash(std::string_view name);

    // Called for every event a playing clip passes, after the object's components got it as a message.
    void SetEventHandler(AnimationEventHandler handler, std::any scriptValue = {}) {
        eventHandler_ = std::move(handler);
        eventHandlerScript_ = std::move(scriptValue);
    }
    const std::any& EventHandlerScript() const { return eventHandlerScript_; }

    void OnEnable() override;
    void OnDisable() override;
    void StepAnimation(double dt) override;

private:
    struct LayerRun {
        int current = -1;
        double currentTime = 0; // normalised
        bool currentFresh = true;
        int next = -1;
        double nextTime = 0;
        bool nextFresh = true;
        double fadeElapsed = 0;
        double fadeSeconds = 0;
        InterruptionSource interruption = InterruptionSource::None;
        float weight = 1;
    };
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };

    void Rebuild();
    bool Ready();
    const AnimStateDef& State(size_t layer, int index) const;
    float StateLength(const AnimStateDef& s) const;
    float StateSpeed(const AnimStateDef& s) const;
    double StartTime(const AnimStateDef& s, float normalizedTime) const;
    void Advance(size_t layer, int state, double& time, bool& fresh, double dt);
    void CheckTransitions(size_t layer);
    bool ConditionsHold(const AnimTransition& t) const;
    bool ExitTimeReached(const AnimTransition& t, const AnimStateDef& s, double before, double after) const;
    void StartTransition(size_t layer, const AnimTransition& t);
    void Sample(size_t layer);
    bool FindTarget(int32_t hash, int layer, size_t& layerOut, int& stateOut, std::string_view name);
    int Param(int32_t hash, std::string_view name, AnimParameterType type);
    void LogOnce(const std::string& key, const std::string& line);
    AnimatorStateInfo Info(size_t layer, int state, double time) const;

    const AnimatorController* built_ = nullptr;
    ObjectId builtId_; // the controller built_ was, so a new one at the same address is seen as new
    float speed_ = 1;
    std::vector<LayerRun> layers_;
    std::vector<ParamValue> params_;
    std::unique_ptr<AnimationMixer> mixer_;
    std::unordered_set<std::string> logged_;
    AnimationEventHandler eventHandler_;
    std::any eventHandlerScript_;
    // Per layer: time before this step's advance, for exit times.
    std::vector<double> stepStart_;
};

} // namespace lumbera
