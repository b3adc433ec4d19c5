#pragma once

#include <glm/vec3.hpp>

#include <string_view>
#include <vector>

namespace lumbera {

// Plane tests of points and segments against closed vertex lists, on x and y (z is carried along only where a
// direction is returned).
namespace polygon {

// Crossing-number test: true when a ray from p towards +x crosses an odd number of edges. An edge spans the
// heights from its lower end (included) to its upper end (excluded), so a horizontal edge never counts.
bool ContainsPoint(const glm::vec3& p, const std::vector<glm::vec3>& vertices);

// Whether segment p1->p2 properly crosses segment p3->p4: each segment's ends lie strictly on opposite sides of
// the other's line. Touching at an end, running along the same line and zero-length segments are no crossing.
bool SegmentsCross(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, const glm::vec3& p4);

// Appends a copy of vertex 0 (closing the list in place), then finds the first edge in list order that
// start->end crosses; the index of its first vertex, or -1. An empty list is refused with std::out_of_range
// naming the operation.
int FirstCrossedEdge(const glm::vec3& start, const glm::vec3& end, std::vector<glm::vec3>& vertices,
                     std::string_view operation);

// The direction of start->end mirrored off the edge a->b: its part along the edge kept, its part across the edge
// reversed (2(e.d)e - d with d, e the unit directions in all three components; a unit of a vector no longer than
// 0.00001 is zero).
glm::vec3 Reflect(const glm::vec3& start, const glm::vec3& end, const glm::vec3& a, const glm::vec3& b);

} // namespace polygon

} // namespace lumbera
