#pragma once

#include <string_view>
#include <vector>

namespace lumbera {

class SceneObject;
class SkeletonAnimation;
class SkeletonGraphic;

// Sets the animation of a track on the world skeleton, then on the UI skeleton; either may be null.
void PlayOnSkeletons(SkeletonAnimation* world, SkeletonGraphic* ui, int track, std::string_view name, bool loop);

// Every world skeleton in root and its descendants that are active in the hierarchy, parents first.
std::vector<SkeletonAnimation*> ActiveSkeletonsBelow(SceneObject& root);

} // namespace lumbera
