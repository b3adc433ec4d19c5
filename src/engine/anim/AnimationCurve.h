#pragma once

#include <cstddef>
#include <vector>

namespace lumbera {

// How a curve goes from a key to the next one: holds the key's value, a straight line, or a cubic Hermite
// segment through the keys' tangents.
enum class KeyInterpolation { Constant, Linear, Smooth };

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;  // slope arriving at the key
    float outTangent = 0; // slope leaving the key
    KeyInterpolation interpolation = KeyInterpolation::Smooth;
    // Tangents worked out from the neighbours (the slope between them; flat at the first and last key).
    bool autoTangents = true;
};

// A value over time through keys sorted by time. Before the first key and after the last the value levels off.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // The keys are sorted by time (a stable sort: keys of one time keep their order); automatic tangents are
    // worked out.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }
    float FirstTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float LastTime() const { return keys_.empty() ? 0 : keys_.back().time; }
    // Index of the last key at or before time (0 before the first).
    size_t KeyBefore(float time) const;

private:
    std::vector<Keyframe> keys_;
};

} // namespace lumbera
