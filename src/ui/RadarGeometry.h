#pragma once

#include <glm/vec2.hpp>

#include <array>

namespace lumbera {

// A regular pentagon of side e with one horizontal bottom edge and its bottom-left corner at the origin.
inline constexpr float kSin72 = 0.95105654f, kCos72 = 0.30901697f, kSin36 = 0.58778524f, kCos36 = 0.809017f;
inline constexpr float kTan54 = 1.3763819f, kOnePlusCos36 = 1.809017f;

// The background's corners: P0 bottom-left, P1 bottom middle, P2 top, P3 upper left, P4 bottom-right,
// P5 upper right.
inline std::array<glm::vec2, 6> PentagonCorners(glm::vec2 o, float e) {
    return {o,
            {o.x + 0.5f * e, o.y},
            {o.x + 0.5f * e, o.y + kSin72 * e + kSin36 * e},
            {o.x - kCos72 * e, o.y + kSin72 * e},
            {o.x + e, o.y},
            {o.x + (1.0f + kCos72) * e, o.y + kSin72 * e}};
}

// The value polygon's corners for the values v[0..4] (towards the bottom-left, bottom-right, upper-right, top
// and upper-left corners), the centre, and the heights of the vertices Q0, Q4, Q5, Q2, Q3 and the centre as
// fractions of the pentagon's height.
struct RadarValueCorners {
    glm::vec2 q0, q2, q3, q4, q5, centre;
    std::array<float, 6> heights;
};

inline RadarValueCorners ValueCorners(glm::vec2 o, float e, const std::array<float, 5>& v) {
    const float h = e / 2.0f;
    const float radius = h / 0.5877853f; // circumradius
    RadarValueCorners c;
    c.q0 = {o.x + (1.0f - v[0]) * h, o.y + (1.0f - v[0]) * kTan54 * h};
    c.q2 = {o.x + h, o.y + radius * (v[3] + kCos36)};
    c.q3 = {o.x + h - radius * v[4] * kSin72, o.y + radius * kCos36 + radius * kCos72 * v[4]};
    c.q4 = {o.x + h * (v[1] + 1.0f), o.y + radius * kCos36 * (1.0f - v[1])};
    c.q5 = {o.x + h + radius * v[2] * kSin72, o.y + radius * kCos36 + radius * kCos72 * v[2]};
    c.centre = {o.x + h, o.y + h * kTan54};
    c.heights = {(1.0f - v[0]) * kCos36 / kOnePlusCos36,   (1.0f - v[1]) * kCos36 / kOnePlusCos36,
                 (v[2] * kCos72 + kCos36) / kOnePlusCos36, (v[3] + kCos36) / kOnePlusCos36,
                 (v[4] * kCos72 + kCos36) / kOnePlusCos36, 0.44721362f};
    return c;
}

} // namespace lumbera
