#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/core/ObjectId.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace lumbera {

// Blends weighted clip samples onto one object tree and writes each animated value once a frame. Targets (an
// object below the root and a property group) are bound the first time a clip is seen and kept as references;
// one whose object died or no longer sits at its path is found again. After a clip's first frame nothing is
// allocated.
//
// A frame: Begin(); per layer, Add(clip, time, weight) for each playing clip then EndLayer(layerWeight); Apply().
// Within a layer the clips' weights add up; where they sum to less than 1 the value the object had keeps the
// rest. A layer overrides what the layers before it gave by its weight. Sprite and active take the value of the
// heaviest contribution of the last layer that animates them.
class AnimationMixer {
public:
    explicit AnimationMixer(SceneObject& root) : root_(&root) {}

    void Begin();
    void Add(const AnimationClip& clip, double time, float weight);
    void EndLayer(float layerWeight);
    void Apply();
    // Forgets every binding (the clips changed).
    void Clear();

private:
    enum class Group : uint8_t { Position, Rotation, Scale, Color, Alpha, Sprite, Active };
    struct Target {
        std::string path;
        Group group;
        Ref<SceneObject> object;
        Ref<Component> component; // the graphic, sprite renderer, canvas group or image written to
        bool resolved = false;
        float value[4] = {};
        float acc[4] = {};
        float weight[4] = {};
        bool touched = false;
        // Discrete: the heaviest contribution of this layer, and the one chosen.
        float layerBest = 0;
        const ClipBinding* layerBinding = nullptr;
        float layerValue = 0;
        const ClipBinding* chosenBinding = nullptr;
        float chosenValue = 0;
        bool chosen = false;
    };
    struct Slot {
        uint32_t target;
        uint8_t channel;
    };

    const std::vector<Slot>& SlotsOf(const AnimationClip& clip);
    uint32_t TargetFor(const std::string& path, Group group);
    bool StillBound(const Target& t) const;
    void Resolve(Target& t);
    void ReadCurrent(Target& t);
    void Write(Target& t);

    SceneObject* root_;
    std::vector<Target> targets_;
    std::unordered_map<ObjectId, std::vector<Slot>> slots_;
};

} // namespace lumbera
