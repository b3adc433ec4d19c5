/*
 * Evaluates keyframe curves. The constructor sorts the keys and works out the automatic tangents
 * once; Evaluate then finds the segment with KeyBefore and blends its two keys by the
 * interpolation of the earlier one.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>

namespace lumbera {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    const size_t n = keys_.size();
    // Runs after the sort, as a slope needs the true neighbours: with (0, 0) before and (2, 6)
    // after, the key gets 3. Neighbours at one time leave it flat instead of dividing by 0.
    for (size_t i = 0; i < n; ++i) {
        Keyframe& k = keys_[i];
        if (!k.autoTangents) continue;
        float slope = 0;
        if (i > 0 && i + 1 < n) {
            const Keyframe& a = keys_[i - 1];
            const Keyframe& b = keys_[i + 1];
            if (b.time > a.time) slope = (b.value - a.value) / (b.time - a.time);
        }
        k.inTangent = k.outTangent = slope;
    }
}

size_t AnimationCurve::KeyBefore(float time) const {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    return it == keys_.begin() ? 0 : size_t(it - keys_.begin()) - 1;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    const size_t i = KeyBefore(time);
    const Keyframe& a = keys_[i];
    // The checks above leave a time strictly between the first and last key, so key i + 1 exists.
    const Keyframe& b = keys_[i + 1];
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float s = (time - a.time) / span;
    switch (a.interpolation) {
    case KeyInterpolation::Constant:
        return a.value;
    case KeyInterpolation::Linear:
        return a.value + (b.value - a.value) * s;
    case KeyInterpolation::Smooth:
        break;
    }
    // Cubic Hermite on the unit interval; tangents are slopes per second, so they scale by the span.
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // From 0 to 4 with a span of 2, outTangent 1 and inTangent 0, s = 0.5 gives 0.25 + 2 = 2.25.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

} // namespace lumbera
