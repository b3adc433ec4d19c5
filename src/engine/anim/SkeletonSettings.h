#pragma once

#include "engine/anim/SkeletonData.h"
#include "engine/anim/SkeletonPlayer.h"
#include "engine/scene/Ref.h"

#include <string>
#include <utility>

namespace lumbera {

// The data reference and start settings the world and the UI skeleton components both have, with the player
// that makes and steps their skeleton from them. Each component adds how it reaches the skeleton and draws it.
class SkeletonSettings {
public:
    SkeletonData* GetSkeletonData() const { return skeletonData_.Get(); }
    void SetSkeletonData(SkeletonData* data) { skeletonData_ = data; }
    const std::string& InitialSkinName() const { return player_.initialSkinName; }
    void SetInitialSkinName(std::string name) { player_.initialSkinName = std::move(name); }
    const std::string& AnimationName() const { return player_.animationName; }
    void SetAnimationName(std::string name) { player_.animationName = std::move(name); }
    bool Loop() const { return player_.loop; }
    void SetLoop(bool loop) { player_.loop = loop; }
    float TimeScale() const { return player_.timeScale; }
    void SetTimeScale(float scale) { player_.timeScale = scale; }

protected:
    SkeletonSettings() = default;
    ~SkeletonSettings() = default;
    // The player refers to the data reference: neither copies.
    SkeletonSettings(const SkeletonSettings&) = delete;
    SkeletonSettings& operator=(const SkeletonSettings&) = delete;

    Ref<SkeletonData> skeletonData_;
    SkeletonPlayer player_{skeletonData_};
};

} // namespace lumbera
