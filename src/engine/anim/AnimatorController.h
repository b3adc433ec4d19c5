#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Ref.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

enum class AnimParameterType { Float, Int, Bool, Trigger };

struct AnimParameter {
    std::string name;
    int32_t hash = 0;
    AnimParameterType type = AnimParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
    int parameter = 0; // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

// Which transitions may cut into a running transition: none, those of its source state, or those of its
// destination state (any-state transitions always may, unless None).
enum class InterruptionSource { None, Source, Destination };

struct AnimTransition {
    int destination = 0; // state index in the layer
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1; // normalised time of the source state
    float duration = 0; // normalised to the source state's length, or seconds when fixedDuration
    bool fixedDuration = false;
    float offset = 0; // normalised time the destination starts at
    InterruptionSource interruption = InterruptionSource::None;
    bool canTransitionToSelf = false; // any-state transitions only
};

struct AnimStateDef {
    std::string name;
    int32_t shortHash = 0;
    int32_t fullHash = 0; // of "<layer name>.<state name>"
    Ref<AnimationClip> clip;
    std::string clipAsset, clipBundle, clipWhere; // as the content names it, for the loader
    float speed = 1;
    int speedParameter = -1; // a float parameter multiplying speed, or -1
    float cycleOffset = 0;
    int cycleOffsetParameter = -1; // a float parameter giving the cycle offset, or -1
    std::vector<AnimTransition> transitions;
};

struct AnimLayerDef {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimStateDef> states;
    std::vector<AnimTransition> anyStateTransitions;

    // The state of that short or full-path hash, or -1.
    int FindState(int32_t hash) const;
};

struct AnimatorControllerData {
    std::vector<AnimParameter> parameters;
    std::vector<AnimLayerDef> layers;

    int FindParameter(int32_t hash) const;
};

// The content of an "X.controller.json" file (format in the README). Null with error ("/layers/0/states/1/
// transitions/0/conditions/0/parameter: no parameter 'run'") on bad JSON, a bad shape, a condition on an unknown
// parameter or of a mode its type has not, a transition to an unknown state, or a default state that is none of
// the layer's. Clips keep their asset names for the loader to find.
std::optional<AnimatorControllerData> ParseAnimatorControllerJson(std::string_view json, std::string& error);

// Parameters, layers of states over clips and the transitions between them, for animators to run.
class AnimatorController : public Asset {
    LUMBERA_TYPE(AnimatorController, Asset)
public:
    AnimatorController(Engine& engine, std::string name, AnimatorControllerData data = {})
        : Asset(engine, std::move(name)), data_(std::move(data)) {}

    const AnimatorControllerData& Data() const { return data_; }
    AnimatorControllerData& Data() { return data_; }
    // Every clip of its states, each once, in the order first used.
    std::vector<AnimationClip*> AnimationClips() const;

private:
    AnimatorControllerData data_;
};

} // namespace lumbera
