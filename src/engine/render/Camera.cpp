/*
 * Converts points between world space, the viewport (0..1 across the camera's rectangle) and
 * screen pixels, and keeps the engine's list of enabled cameras. View space is left-handed with +z
 * ahead, and the third component of viewport and screen points is the distance along that axis,
 * not a depth buffer value. World-to-screen calls go through the matrices cached by
 * CurrentProjection, while the way back builds and inverts them on each call. OnEnable and
 * OnDisable maintain the list that AllCameras sorts by depth and Main searches.
 */
#include "engine/render/Camera.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Screen.h"
#include "engine/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace lumbera {

namespace {

// The nearest a perspective camera can see, and the least distance between its clip planes, so the projection
// never divides by zero.
constexpr float kMinPerspectiveNear = 0.01f;
constexpr float kMinClipDepth = 0.01f;

// The engine's enabled cameras, in the order they were enabled.
struct EnabledCameras {
    // References can go empty when a camera is gone, so readers check Get() before use.
    std::vector<Ref<Camera>> cameras;
};

float Share(float v, float total) { return total > 0.0f ? v / total : 0.0f; }

// An empty rectangle counts as square, which keeps the projection from dividing by zero.
float AspectOf(const Rect& r) { return r.width > 0.0f && r.height > 0.0f ? r.width / r.height : 1.0f; }

} // namespace

void Camera::SetFieldOfView(float degrees) {
    // NaN would pass through clamp unchanged, so it is refused and the old angle stays. Other
    // values are clamped: 200 becomes 179.
    if (!std::isnan(degrees)) fieldOfView_ = std::clamp(degrees, 0.01f, 179.0f);
}

void Camera::SetOrthographicSize(float size) {
    if (std::isfinite(size) && size > 0.0f) orthographicSize_ = size;
}

void Camera::SetNearClipPlane(float d) {
    // Zero and negative values are kept, as an orthographic camera can use them;
    // ProjectionMatrixFor raises them for perspective.
    if (std::isfinite(d)) nearClipPlane_ = d;
}

void Camera::SetFarClipPlane(float d) {
    if (std::isfinite(d)) farClipPlane_ = d;
}

Rect Camera::PixelRect() const {
    glm::vec2 size;
    if (const RenderTexture* target = TargetTexture())
        size = {float(target->Width()), float(target->Height())};
    else {
        const Screen& screen = GetEngine().Singleton<Screen>();
        size = {float(screen.Width()), float(screen.Height())};
    }
    const glm::vec2 lo = glm::clamp(rect_.Min(), glm::vec2(0.0f), glm::vec2(1.0f));
    // The upper corner is clamped against the lower one, so the size cannot turn negative. On an
    // 800 pixel wide screen, a rectangle from 0.5 to 1.5 gives x = 400 and width 400; one from 1.2
    // to 1.7 gives width 0.
    const glm::vec2 hi = glm::clamp(rect_.Max(), lo, glm::vec2(1.0f));
    return {lo.x * size.x, lo.y * size.y, (hi.x - lo.x) * size.x, (hi.y - lo.y) * size.y};
}

float Camera::Aspect() const { return AspectOf(PixelRect()); }

// The inverse of CameraToWorldMatrix, built directly: the point is first moved by the negated
// position, then turned by the conjugate rotation. The transform's scale plays no part in either.
glm::mat4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    return glm::translate(glm::mat4_cast(glm::conjugate(t.Rotation())), -t.Position());
}

glm::mat4 Camera::CameraToWorldMatrix() const {
    const Transform& t = GetTransform();
    return glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
}

glm::mat4 Camera::ProjectionMatrix() const { return ProjectionMatrixFor(Aspect()); }

glm::mat4 Camera::ProjectionMatrixFor(float aspect) const {
    if (orthographic_) {
        const float far = std::max(farClipPlane_, nearClipPlane_ + kMinClipDepth);
        // The orthographic size is half the visible height: size 5 with aspect 2 shows -10..10
        // across and -5..5 up.
        const float h = orthographicSize_, w = orthographicSize_ * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane_, far);
    }
    const float near = std::max(nearClipPlane_, kMinPerspectiveNear);
    const float far = std::max(farClipPlane_, near + kMinClipDepth);
    return glm::perspectiveLH_NO(glm::radians(fieldOfView_), aspect, near, far);
}

// Rebuilds the matrices only when the key changes. A new setting that affects either matrix must
// join the key, or stale results would be returned. The reference points into the shared cache, so
// a later rebuild changes what it shows.
const Camera::Projection& Camera::CurrentProjection() const {
    const ProjectionKey key{GetEngine().PlacementGeneration(),
                            orthographic_,
                            fieldOfView_,
                            orthographicSize_,
                            nearClipPlane_,
                            farClipPlane_,
                            PixelRect()};
    if (key == projectionCache_.key) return projectionCache_;
    projectionCache_.key = key;
    ++projectionCache_.stamp;
    projectionCache_.worldToCamera = WorldToCameraMatrix();
    projectionCache_.projection = ProjectionMatrixFor(AspectOf(key.pixels));
    return projectionCache_;
}

glm::vec3 Camera::ToViewport(const Projection& p, const glm::vec3& world) {
    const glm::vec4 local = p.worldToCamera * glm::vec4(world, 1.0f);
    const glm::vec4 clip = p.projection * local;
    // A point in the camera's own plane has no perspective image; it lands far off along its side.
    const float w = std::abs(clip.w) > 1e-7f ? clip.w : std::copysign(1e-7f, clip.w);
    const glm::vec2 ndc = glm::vec2(clip) / w;
    // Returns the view-space z instead of the projected depth, which is what ViewportToWorldPoint
    // expects back.
    return {ndc * 0.5f + 0.5f, local.z};
}

glm::vec3 Camera::ViewportToPixels(const Rect& r, const glm::vec3& viewport) {
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const { return ToViewport(CurrentProjection(), world); }

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const glm::vec2 ndc = glm::vec2(viewport) * 2.0f - 1.0f;
    const glm::mat4 unproject = glm::inverse(ProjectionMatrix());
    glm::vec3 local;
    if (orthographic_) {
        // Without perspective, x and y do not depend on depth, so a point at depth 0 supplies them
        // and z is simply replaced.
        local = glm::vec3(unproject * glm::vec4(ndc, 0.0f, 1.0f));
        local.z = viewport.z;
    } else {
        // A point of the far plane on the line through the eye, moved along that line to the distance asked.
        const glm::vec4 far = unproject * glm::vec4(ndc, 1.0f, 1.0f);
        const glm::vec3 onLine = glm::vec3(far) / far.w;
        // Similar triangles: with the far point at z = 1000 and a distance of 10 asked, the point
        // is scaled by 0.01.
        local = onLine * (viewport.z / onLine.z);
    }
    return glm::vec3(CameraToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& viewport) const {
    return ViewportToPixels(PixelRect(), viewport);
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
    const Rect r = PixelRect();
    return {Share(screen.x - r.x, r.width), Share(screen.y - r.y, r.height), screen.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const Projection& p = CurrentProjection();
    return ViewportToPixels(p.key.pixels, ToViewport(p, world));
}

void Camera::WorldToScreenPoints(std::span<const glm::vec3> world, std::span<glm::vec3> out) const {
    // The projection is looked up once for the whole batch. The shorter span sets the count, and
    // further elements of out stay untouched.
    const Projection& p = CurrentProjection();
    const size_t n = std::min(world.size(), out.size());
    for (size_t i = 0; i < n; ++i) out[i] = ViewportToPixels(p.key.pixels, ToViewport(p, world[i]));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
    // Applies the same lower limit as ProjectionMatrixFor, so a perspective ray starts on the near
    // plane really used. A second point one unit deeper gives the direction, which works for both
    // projections.
    const float near = orthographic_ ? nearClipPlane_ : std::max(nearClipPlane_, kMinPerspectiveNear);
    const glm::vec3 origin = ViewportToWorldPoint({viewport.x, viewport.y, near});
    const glm::vec3 further = ViewportToWorldPoint({viewport.x, viewport.y, near + 1.0f});
    return {origin, glm::normalize(further - origin)};
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::OnEnable() { GetEngine().Singleton<EnabledCameras>().cameras.emplace_back(this); }

void Camera::OnDisable() {
    // Also drops references whose camera is gone, so the list does not collect dead entries.
    if (auto* list = GetEngine().FindSingleton<EnabledCameras>())
        std::erase_if(list->cameras, [this](const Ref<Camera>& c) { return c.Get() == this || !c; });
}

std::vector<Camera*> Camera::AllCameras(Engine& engine) {
    std::vector<Camera*> out;
    if (auto* list = engine.FindSingleton<EnabledCameras>())
        for (const Ref<Camera>& c : list->cameras)
            if (Camera* camera = c.Get()) out.push_back(camera);
    // Cameras of equal depth keep the order in which they were enabled.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
    return out;
}

// Without a camera of that name, the enabled one with the lowest depth is returned, and null when
// none is enabled.
Camera* Camera::Main(Engine& engine) {
    const std::vector<Camera*> all = AllCameras(engine);
    for (Camera* c : all)
        if (c->GetSceneObject().Name() == "Main Camera") return c;
    return all.empty() ? nullptr : all.front();
}

} // namespace lumbera
