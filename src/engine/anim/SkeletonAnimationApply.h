#pragma once

namespace lumbera {

class Skeleton;
struct SkeletonAnimationData;

// Poses skeleton by animation at time (seconds into the animation), blending each keyed value over what the
// skeleton holds with weight alpha (1 replaces it). Attachment and draw-order keys are steps: they are applied
// when alpha is at least one half. Bone values are relative to the setup pose (rotate and translate add to
// it, scale multiplies it); colours are absolute.
void ApplySkeletonAnimation(const SkeletonAnimationData& animation, Skeleton& skeleton, float time, float alpha);

} // namespace lumbera
