#pragma once

struct lua_State;

namespace lumbera::script {

// The skeleton runtime for scripts: SkeletonAnimation, SkeletonGraphic, SkeletonAnimationState, TrackEntry,
// Skeleton, SkeletonData, Skin, and the handler types SkeletonAnimationState_OnTrackEntry and
// SkeletonAnimationState_OnEvent.
void RegisterSkeletonApi(lua_State* L);

} // namespace lumbera::script
