#include "engine/anim/SkeletonDataTypes.h"

#include <glm/trigonometric.hpp>

#include <cmath>

namespace lumbera {

void SkeletonRegionAttachment::ComputeCorners() {
    const float r = glm::radians(rotation);
    const float c = std::cos(r), s = std::sin(r);
    const float hw = 0.5f * width * scaleX, hh = 0.5f * height * scaleY;
    const std::array<glm::vec2, 4> local{glm::vec2(-hw, -hh), glm::vec2(-hw, hh), glm::vec2(hw, hh),
                                         glm::vec2(hw, -hh)};
    for (size_t i = 0; i < 4; ++i)
        corners[i] = glm::vec2(x + c * local[i].x - s * local[i].y, y + s * local[i].x + c * local[i].y);
}

float SkeletonCurve::Ease(float t) const {
    switch (kind) {
    case Kind::Linear:
        return t;
    case Kind::Stepped:
        return t >= 1.0f ? 1.0f : 0.0f;
    case Kind::Bezier:
        break;
    }
    // The curve runs from (0, 0) to (1, 1) with control points (cx1, cy1) and (cx2, cy2); its x grows with the
    // parameter (control x values lie in 0..1), so the parameter for x = t is found by halving.
    auto bez = [](float p1, float p2, float s) {
        const float u = 1.0f - s;
        return 3.0f * u * u * s * p1 + 3.0f * u * s * s * p2 + s * s * s;
    };
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 30; ++i) {
        const float mid = 0.5f * (lo + hi);
        if (bez(cx1, cx2, mid) < t)
            lo = mid;
        else
            hi = mid;
    }
    return bez(cy1, cy2, 0.5f * (lo + hi));
}

} // namespace lumbera
