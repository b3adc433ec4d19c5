/*
 * Poses a skeleton from the keys of one animation at one time. Bone and colour timelines are
 * sampled between keys and blended over the held values by alpha, so several calls in a row layer
 * animations on top of each other. Attachments and draw order cannot be blended and switch as a
 * whole. World transforms are not updated here.
 */
#include "engine/anim/SkeletonAnimationApply.h"

#include "engine/anim/Skeleton.h"

#include <cmath>

namespace lumbera {

namespace {

// The index of the last key at or before time; -1 before the first.
template <class K> int KeyAt(const std::vector<K>& keys, float time) {
    int lo = 0, hi = int(keys.size()) - 1, found = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (keys[size_t(mid)].time <= time) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

// The eased value of keyed values (a vector type) at time: the first key's before it, the last's after it.
template <class K, class V> V Sample(const std::vector<K>& keys, float time, V K::*value) {
    // The keys must not be empty, since the first one is read when time lies before them all.
    const int i = KeyAt(keys, time);
    if (i < 0) return keys.front().*value;
    if (size_t(i) + 1 >= keys.size()) return keys[size_t(i)].*value;
    const K& a = keys[size_t(i)];
    const K& b = keys[size_t(i) + 1];
    const float span = b.time - a.time;
    const float t = span > 0 ? (time - a.time) / span : 1.0f;
    // The curve belongs to the key at the start of the span and shapes the way to the next key.
    const float e = a.curve.Ease(t);
    return a.*value + (b.*value - a.*value) * e;
}

// The difference of two angles in degrees, taken the short way round (-180 .. 180).
float AngleDelta(float to, float from) {
    // fmod leaves a value between -360 and 360, which one correction brings into range. From 10 to
    // 350 the difference is 340, which becomes -20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

} // namespace

void ApplySkeletonAnimation(const SkeletonAnimationData& animation, Skeleton& skeleton, float time, float alpha) {
    if (alpha <= 0.0f) return;
    std::vector<SkeletonBone>& bones = skeleton.Bones();
    for (const SkeletonBoneTimeline& t : animation.bones) {
        SkeletonBone& bone = bones[size_t(t.bone)];
        const glm::vec2 v = Sample(t.keys, time, &SkeletonBoneTimeline::Key::value);
        switch (t.kind) {
        case SkeletonBoneTimeline::Kind::Rotate:
            // With a setup rotation of 30, a key of 20 and a held rotation of 40, the target is
            // 50; alpha 0.5 moves the bone by 5 to 45.
            bone.rotation += AngleDelta(bone.data->rotation + v.x, bone.rotation) * alpha;
            break;
        case SkeletonBoneTimeline::Kind::Translate:
            bone.x += (bone.data->x + v.x - bone.x) * alpha;
            bone.y += (bone.data->y + v.y - bone.y) * alpha;
            break;
        case SkeletonBoneTimeline::Kind::Scale:
            // A key of 1 means the setup scale. With setup 2, key 1.5 and a held scale of 2, the
            // target is 3 and alpha 0.5 gives 2.5.
            bone.scaleX += (bone.data->scaleX * v.x - bone.scaleX) * alpha;
            bone.scaleY += (bone.data->scaleY * v.y - bone.scaleY) * alpha;
            break;
        }
    }
    std::vector<SkeletonSlot>& slots = skeleton.Slots();
    for (const SkeletonColorTimeline& t : animation.colors) {
        SkeletonSlot& slot = slots[size_t(t.slot)];
        const glm::vec4 c = Sample(t.keys, time, &SkeletonColorTimeline::Key::color);
        slot.color += (c - slot.color) * alpha;
    }
    if (alpha < 0.5f) return;
    for (const SkeletonAttachmentTimeline& t : animation.attachments) {
        const int i = KeyAt(t.keys, time);
        // Before its first key a timeline leaves the slot's attachment alone, unlike the sampled
        // values above, which take the first key.
        if (i < 0) continue;
        slots[size_t(t.slot)].attachment = skeleton.GetAttachment(t.slot, t.keys[size_t(i)].name);
    }
    if (!animation.drawOrder.empty()) {
        const int i = KeyAt(animation.drawOrder, time);
        if (i >= 0) {
            const std::vector<int>& order = animation.drawOrder[size_t(i)].order;
            std::vector<int>& drawOrder = skeleton.DrawOrder();
            // An empty order in a key stands for the setup order, 0, 1, 2 and so on. Any other
            // order needs an entry for every slot.
            for (size_t s = 0; s < drawOrder.size(); ++s) drawOrder[s] = order.empty() ? int(s) : order[s];
        }
    }
}

} // namespace lumbera
