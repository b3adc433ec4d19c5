// Animation content files from a content folder: clips, animator controllers and skeletons. The first byte
// picks the parser; what parses is then played, so data that the parser lets through (indices, times, empty
// lists) is exercised by the runtime too.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonAnimationState.h"
#include "engine/anim/SkeletonData.h"
#include "engine/scene/Engine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Samples each curve before the start, at both ends, in the middle and far past the end: a clip of
// length 2 is tried at -1, 0, 1, 2, 5 and 1e30. WrapTime maps the raw time first, so Evaluate sees
// its result.
void PlayClip(const lumbera::AnimationClipData& clip) {
    const float times[] = {-1.0f, 0.0f, clip.length * 0.5f, clip.length, clip.length * 2.5f, 1e30f};
    for (const lumbera::ClipBinding& b : clip.bindings)
        for (float t : times) (void)b.curve.Evaluate(float(lumbera::WrapTime(t, clip.length, clip.wrapMode)));
}

void PlaySkeleton(lumbera::SkeletonDataContent content) {
    // Declared first so that it is destroyed last, after the data, skeleton and state that were
    // constructed with it.
    lumbera::Engine engine;
    lumbera::SkeletonData data(engine, "fuzz", std::move(content));
    lumbera::Skeleton skeleton(engine, data.Shared());
    lumbera::SkeletonAnimationState state(engine, data.Shared(), "fuzz");
    const auto& c = data.Content();
    for (size_t i = 0; i < c.skins.size() && i < 4; ++i) {
        skeleton.SetSkin(&c.skins[i]);
        skeleton.SetSlotsToSetupPose();
    }
    int track = 0;
    for (const auto& animation : c.animations) {
        // Six animations at most, spread over tracks 0 to 2. Animation 4 goes to track 1, looping,
        // with a non-looping repeat queued at delay 0.4.
        if (track == 6) break;
        state.SetAnimation(track % 3, animation.name, track % 2 == 0);
        state.AddAnimation(track % 3, animation.name, false, 0.1f * float(track));
        ++track;
    }
    state.SetDefaultMix(0.2f);
    // Covers a zero step, ordinary frames and a three-second jump.
    const float steps[] = {0.0f, 0.016f, 0.5f, 3.0f, 0.016f};
    for (float dt : steps) {
        state.Update(dt);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
    }
    state.ClearTracks();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Without a selector byte, size - 1 below would wrap round to a huge length.
    if (size == 0) return 0;
    const std::string_view json(reinterpret_cast<const char*>(bytes + 1), size - 1);
    std::string error;
    // A first byte of 7 gives 7 % 3 = 1, the controller parser.
    switch (bytes[0] % 3) {
    case 0:
        if (auto clip = lumbera::ParseAnimationClipJson(json, error)) PlayClip(*clip);
        break;
    case 1:
        (void)lumbera::ParseAnimatorControllerJson(json, error);
        break;
    default:
        if (auto skeleton = lumbera::ParseSkeletonJson(json, error)) PlaySkeleton(std::move(*skeleton));
        break;
    }
    return 0;
}
