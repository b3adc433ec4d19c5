/*
 * Turns a flat number list into keys sorted by time and reads values between them. FromPairs sets
 * up the order that Evaluate's binary search depends on, and Pairs writes the keys back in that
 * order.
 */
#include "ui/LinearCurve.h"

#include <algorithm>
#include <cmath>

namespace lumbera {

std::optional<LinearCurve> LinearCurve::FromPairs(const std::vector<double>& pairs) {
    if (pairs.size() % 2 != 0) return std::nullopt;
    LinearCurve curve;
    for (size_t i = 0; i < pairs.size(); i += 2) {
        if (!std::isfinite(pairs[i]) || !std::isfinite(pairs[i + 1])) return std::nullopt;
        curve.keys_.emplace_back(float(pairs[i]), float(pairs[i + 1]));
    }
    // Stable, so keys of equal time stay in the order they were listed, which decides the value
    // that holds after a step.
    std::stable_sort(curve.keys_.begin(), curve.keys_.end(),
                     [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
    return curve;
}

std::vector<double> LinearCurve::Pairs() const {
    std::vector<double> pairs;
    pairs.reserve(keys_.size() * 2);
    for (const glm::vec2& k : keys_) {
        pairs.push_back(k.x);
        pairs.push_back(k.y);
    }
    return pairs;
}

float LinearCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    // A NaN time would pass every later comparison as false, so it takes the first value here.
    if (std::isnan(t) || t <= keys_.front().x) return keys_.front().y;
    if (t >= keys_.back().x) return keys_.back().y;
    // The checks above leave t strictly between the first and last times, so next is neither the
    // first key nor the end and both neighbours exist.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const glm::vec2& k) { return v < k.x; });
    const glm::vec2& b = *next;
    const glm::vec2& a = *std::prev(next);
    // Keys of the same time make a step: the later one holds from there.
    if (b.x <= a.x) return b.y;
    // Keys (0, 0) and (2, 10) at t = 0.5 give 0 + 10 * 0.25 = 2.5.
    return a.y + (b.y - a.y) * ((t - a.x) / (b.x - a.x));
}

} // namespace lumbera
