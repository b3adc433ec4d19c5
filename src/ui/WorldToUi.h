#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace lumbera {

class Camera;
class Engine;
class RectTransform;

// The world point as camera c shows it on the screen, in the local coordinates of rect. A rectangle under a
// screen-space canvas lies in screen pixels; one under a world-space canvas is seen through the window
// manager's UI camera. (0, 0) when the view ray misses the rectangle's plane or a world-space rectangle has no
// live UI camera.
glm::vec2 WorldToUiLocal(Engine& engine, const Camera& c, const RectTransform& rect, const glm::vec3& worldPoint);

} // namespace lumbera
