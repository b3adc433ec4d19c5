#include "ui/WorldToUi.h"

#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "ui/WindowMgr.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace lumbera {

namespace {

// Whether the rectangle lies under a world-space root canvas (seen through a camera) rather than in screen pixels.
bool UnderWorldSpaceCanvas(const RectTransform& rect) {
    const Canvas* root = nullptr;
    for (const SceneObject* o = &rect.GetSceneObject(); o; o = o->Parent())
        if (const auto* canvas = o->GetComponent<Canvas>()) root = canvas;
    return root && root->GetRenderMode() == Canvas::RenderMode::WorldSpace;
}

} // namespace

glm::vec2 WorldToUiLocal(Engine& engine, const Camera& c, const RectTransform& rect, const glm::vec3& worldPoint) {
    const glm::vec3 screen = c.WorldToScreenPoint(worldPoint);
    // A screen-space canvas lies in screen pixels: the view line runs straight into the screen, and the
    // rectangle's plane may lie on either side of its origin.
    Ray ray{{screen.x, screen.y, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const bool throughCamera = UnderWorldSpaceCanvas(rect);
    if (throughCamera) {
        const Camera* ui = WindowMgr::Instance(engine).UICamera.Get();
        if (!ui) return {0.0f, 0.0f};
        ray = ui->ScreenPointToRay(screen);
    }
    const glm::vec3 normal = rect.Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    const float facing = glm::dot(ray.direction, normal);
    if (std::abs(facing) < 1e-6f) return {0.0f, 0.0f};
    const float t = glm::dot(rect.Position() - ray.origin, normal) / facing;
    if (!std::isfinite(t) || (throughCamera && t < 0.0f)) return {0.0f, 0.0f};
    const glm::vec3 local = rect.InverseTransformPoint(ray.origin + ray.direction * t);
    return {local.x, local.y};
}

} // namespace lumbera
