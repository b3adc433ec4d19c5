/*
 * Looks up states and parameters by hash with linear searches, and gathers the distinct clips a
 * controller uses.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

namespace lumbera {

// With duplicate hashes the lowest index wins.
int AnimLayerDef::FindState(int32_t hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].shortHash == hash || states[i].fullHash == hash) return int(i);
    return -1;
}

int AnimatorControllerData::FindParameter(int32_t hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return int(i);
    return -1;
}

std::vector<AnimationClip*> AnimatorController::AnimationClips() const {
    std::vector<AnimationClip*> out;
    // States without a clip are skipped; searching out keeps first-use order, which a set would
    // not.
    for (const AnimLayerDef& layer : data_.layers)
        for (const AnimStateDef& s : layer.states)
            if (AnimationClip* c = s.clip.Get(); c && std::find(out.begin(), out.end(), c) == out.end())
                out.push_back(c);
    return out;
}

} // namespace lumbera
