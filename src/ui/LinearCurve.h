#pragma once

#include <glm/vec2.hpp>

#include <optional>
#include <vector>

namespace lumbera {

// A value along a line's length: keys of (time, value), straight between neighbouring keys and level before the
// first and after the last; no keys give 0. Templates and scripts write it as a flat list of numbers
// (t0, v0, t1, v1, ...), in any order of times.
class LinearCurve {
public:
    LinearCurve() = default;

    // Nothing when the list has an odd count or a number that is not finite.
    static std::optional<LinearCurve> FromPairs(const std::vector<double>& pairs);
    // The keys as a flat list, by time.
    std::vector<double> Pairs() const;

    float Evaluate(float t) const;

    friend bool operator==(const LinearCurve&, const LinearCurve&) = default;

private:
    std::vector<glm::vec2> keys_; // by time
};

} // namespace lumbera
