/*
 * Tests points and segments against polygon outlines on x and y, and mirrors directions off edges.
 * FirstCrossedEdge closes the caller's list, then runs SegmentsCross edge by edge; Reflect can
 * turn the edge it found into a bounce direction. The functions share no state, but the list
 * passed to FirstCrossedEdge grows by one vertex per call.
 */
#include "scene/PolygonGeometry.h"

#include <glm/geometric.hpp>

#include <stdexcept>
#include <string>

namespace lumbera::polygon {

namespace {

// The threshold avoids dividing by a length near zero, which would yield huge or NaN components.
glm::vec3 PolygonUnitOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 0.00001f ? v / length : glm::vec3(0.0f);
}

// PolygonOppositeSigns signs, zero on either side excluded.
bool PolygonOppositeSigns(float u, float v) { return (u > 0 && v < 0) || (u < 0 && v > 0); }

} // namespace

// For the square (0,0), (4,0), (4,4), (0,4) and p = (1,1), the right edge crosses at x = 4 and
// counts, the left one at x = 0 does not: one crossing, so inside.
bool ContainsPoint(const glm::vec3& p, const std::vector<glm::vec3>& vertices) {
    const size_t n = vertices.size();
    int crossings = 0;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3& a = vertices[i];
        const glm::vec3& b = vertices[(i + 1) % n];
        const bool spans = (p.y >= a.y && p.y < b.y) || (p.y < a.y && p.y >= b.y);
        // Spanning implies a.y != b.y, so the division is safe.
        if (spans && p.x < a.x + (b.x - a.x) * ((p.y - a.y) / (b.y - a.y))) ++crossings;
    }
    return crossings % 2 == 1;
}

// The signs of two cross products tell the sides. For (0,0)->(4,4) against (0,4)->(4,0), d1 = -16
// and d2 = 16, then e1 = 16 and e2 = -16, so they cross.
bool SegmentsCross(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, const glm::vec3& p4) {
    const float d1 = (p2.y - p1.y) * (p3.x - p1.x) - (p2.x - p1.x) * (p3.y - p1.y);
    const float d2 = (p2.y - p1.y) * (p4.x - p1.x) - (p2.x - p1.x) * (p4.y - p1.y);
    if (!PolygonOppositeSigns(d1, d2)) return false;
    const float e1 = (p1.x - p3.x) * (p4.y - p3.y) - (p1.y - p3.y) * (p4.x - p3.x);
    const float e2 = (p2.x - p3.x) * (p4.y - p3.y) - (p2.y - p3.y) * (p4.x - p3.x);
    return PolygonOppositeSigns(e1, e2);
}

int FirstCrossedEdge(const glm::vec3& start, const glm::vec3& end, std::vector<glm::vec3>& vertices,
                     std::string_view operation) {
    if (vertices.empty())
        throw std::out_of_range(std::string(operation) +
                                ": the vertex list is empty, there is no vertex 0 to close it with");
    // Passing an already closed list adds an edge from vertex 0 to itself; its zero length gives
    // d1 == d2, so it is never reported.
    const glm::vec3 first = vertices.front();
    vertices.push_back(first);
    for (size_t k = 0; k + 1 < vertices.size(); ++k)
        if (SegmentsCross(start, end, vertices[k], vertices[k + 1])) return int(k);
    return -1;
}

// With a zero e the result is -d, straight back. Direction (1,-1) on an edge along x comes out as
// (1,1), scaled to unit length.
glm::vec3 Reflect(const glm::vec3& start, const glm::vec3& end, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = PolygonUnitOrZero(end - start);
    const glm::vec3 e = PolygonUnitOrZero(b - a);
    const glm::vec3 r = d - 2.0f * glm::dot(e, d) * e;
    return -r;
}

} // namespace lumbera::polygon
