/*
 * Builds a skeleton and its animation state lazily from the owner's data reference and keeps the
 * quads for drawing. All entry points except Gather go through Ensure, which rebuilds when the
 * data's id changes. Both a build and a step end in the same order: apply the state, update the
 * world transforms, gather the quads.
 */
#include "engine/anim/SkeletonPlayer.h"

#include "engine/assets/Texture.h"
#include "engine/scene/Engine.h"

namespace lumbera {

std::string SkeletonOwnerName(const Component& owner) {
    return std::string(owner.Type().name) + " on '" + owner.GetSceneObject().Name() + "'";
}

// Returns whether a skeleton exists afterwards. The skin, animation and loop settings are read
// only during a build, so changing them later has no effect until the data changes; timeScale is
// read on each step.
bool SkeletonPlayer::Ensure(Component& owner) {
    SkeletonData* data = skeletonData_.Get();
    if (!data) {
        if (skeleton_) {
            state_.reset();
            skeleton_.reset();
            quads_.clear();
            quadCount_ = 0;
        }
        builtFor_ = ObjectId();
        return false;
    }
    if (skeleton_ && builtFor_ == data->Id()) return true;
    Engine& engine = owner.GetEngine();
    builtFor_ = data->Id();
    reportedTextures_ = false;
    skeleton_ = std::make_unique<Skeleton>(engine, data->Shared());
    if (!initialSkinName.empty()) {
        // An unknown skin name is logged and the build goes on without it.
        if (skeleton_->SetSkin(initialSkinName))
            skeleton_->SetSlotsToSetupPose();
        else
            engine.GetLog().Warning(SkeletonOwnerName(owner) + ": no skin '" + initialSkinName +
                                    "' in skeleton data '" + data->Name() + "'");
    }
    state_ = std::make_unique<SkeletonAnimationState>(engine, data->Shared(), SkeletonOwnerName(owner));
    if (!animationName.empty()) state_->SetAnimation(0, animationName, loop);
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
    // Gives callers quads before the first step, which the UI component needs to fit its box.
    Gather(owner);
    return true;
}

Skeleton* SkeletonPlayer::GetSkeleton(Component& owner) { return Ensure(owner) ? skeleton_.get() : nullptr; }

SkeletonAnimationState* SkeletonPlayer::GetState(Component& owner) { return Ensure(owner) ? state_.get() : nullptr; }

void SkeletonPlayer::Step(Component& owner, float deltaSeconds) {
    if (!Ensure(owner)) return;
    state_->Update(deltaSeconds * timeScale);
    // A listener may have changed the data reference.
    if (!Ensure(owner)) return;
    // If the listener did change the data, this poses the new skeleton at its start, since the new
    // state has not been updated.
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
    Gather(owner);
}

void SkeletonPlayer::Gather(Component& owner) {
    if (!skeleton_) return;
    CollectSkeletonQuads(*skeleton_, quads_);
    const Texture* other = nullptr;
    // Entries of quads_ from quadCount_ onwards are leftovers, so readers must stop at the count
    // and not at the vector's size.
    quadCount_ = KeepFirstTexture(quads_, &other);
    if (other && !reportedTextures_) {
        reportedTextures_ = true;
        owner.GetEngine().GetLog().Warning(SkeletonOwnerName(owner) + ": its attachments use more than one texture ('" +
                                           quads_.front().texture->Name() + "' and '" + other->Name() +
                                           "'); only those on '" + quads_.front().texture->Name() + "' are drawn");
    }
}

} // namespace lumbera
