#pragma once

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonAnimationState.h"
#include "engine/anim/SkeletonData.h"
#include "engine/anim/SkeletonQuads.h"
#include "engine/scene/Ref.h"

#include <memory>
#include <string>

namespace lumbera {

class Component;

// What the world and the UI skeleton components share: the start settings (their fields), the skeleton and
// animation state made from the component's data reference, stepping and the quads to draw. The skeleton and
// state are made on first use, and made again when the data reference changes.
class SkeletonPlayer {
public:
    explicit SkeletonPlayer(Ref<SkeletonData>& data) : skeletonData_(data) {}

    std::string initialSkinName;
    std::string animationName;
    bool loop = true;
    float timeScale = 1;

    // Null without data.
    Skeleton* GetSkeleton(Component& owner);
    SkeletonAnimationState* GetState(Component& owner);
    // Moves the state on by delta seconds (times timeScale), poses the skeleton and gathers its quads.
    void Step(Component& owner, float deltaSeconds);
    // The quads of the last step (or of the setup pose), on one texture; a second texture is logged once.
    const std::vector<SkeletonQuad>& Quads() const { return quads_; }
    size_t QuadCount() const { return quadCount_; }
    // Gathers the quads of the skeleton as it stands.
    void Gather(Component& owner);

private:
    bool Ensure(Component& owner);

    Ref<SkeletonData>& skeletonData_;

    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<SkeletonAnimationState> state_;
    ObjectId builtFor_;
    std::vector<SkeletonQuad> quads_;
    size_t quadCount_ = 0;
    bool reportedTextures_ = false;
};

// "SkeletonAnimation on 'Dragon'": how log lines name a skeleton component.
std::string SkeletonOwnerName(const Component& owner);

} // namespace lumbera
