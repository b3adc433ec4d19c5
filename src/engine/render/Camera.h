#pragma once

#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Ref.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace lumbera {

class ComponentRegistry;

// A half-line in world space; direction has length 1.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

// What a camera clears its pixels to before it draws (the numbers templates and scripts store).
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A view of the scene: it looks along its object's local +z with local +y up, through a perspective or an
// orthographic projection, into its viewport rectangle of the screen or of its target texture.
//
// Spaces: screen points are pixels from the bottom-left corner of the screen (or target texture); viewport
// points run from 0 to 1 over the camera's own rectangle; in both, z is the distance in front of the camera
// along its forward axis, in world units.
class Camera : public Component {
    LUMBERA_TYPE(Camera, Component)
public:
    using Component::Component;

    bool Orthographic() const { return orthographic_; }
    void SetOrthographic(bool on) { orthographic_ = on; }
    // Vertical, in degrees, held within [0.01, 179]; a value that is not a number is refused (kept).
    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    // Half the vertical size of the view, in world units; a value that is not finite and above 0 is refused.
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size);
    // Distances along the forward axis; values that are not finite are refused. An orthographic camera may see
    // behind itself (a negative near plane); a perspective one draws from 0.01 on at least.
    float NearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float d);
    float FarClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float d);
    // Cameras draw in ascending depth; a higher one draws over a lower one.
    float Depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    // Bit n set: objects of layer n are drawn.
    int CullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && (unsigned(cullingMask_) >> layer) & 1u; }
    CameraClearFlags ClearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    int ClearFlagsValue() const { return int(clearFlags_); }
    // A number that names no clear mode keeps the mode.
    void SetClearFlagsValue(int v) {
        if (v >= int(CameraClearFlags::Skybox) && v <= int(CameraClearFlags::Nothing))
            clearFlags_ = CameraClearFlags(v);
    }
    glm::vec4 BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(const glm::vec4& c) { backgroundColor_ = c; }
    // The part of the screen (or target) the camera draws into, from 0 to 1, x and y from the bottom-left.
    Rect GetRect() const { return rect_; }
    void SetRect(const Rect& r) { rect_ = r; }
    // The rectangle as (x, y, width, height), as templates store it.
    glm::vec4 RectValue() const { return {rect_.x, rect_.y, rect_.width, rect_.height}; }
    void SetRectValue(const glm::vec4& v) { rect_ = {v.x, v.y, v.z, v.w}; }
    // Drawn into instead of the screen when set.
    RenderTexture* TargetTexture() const { return targetTexture_.Get(); }
    void SetTargetTexture(RenderTexture* t) { targetTexture_ = t; }

    // The pixels the camera draws into: its rectangle (cut to the unit square) of the target texture, or of the
    // engine's screen when it has none.
    Rect PixelRect() const;
    float PixelWidth() const { return PixelRect().width; }
    float PixelHeight() const { return PixelRect().height; }
    // Width over height of the pixel rectangle; 1 when it is empty.
    float Aspect() const;

    // World to camera space (camera at the origin, forward +z, up +y, right +x); the object's scale is ignored.
    glm::mat4 WorldToCameraMatrix() const;
    glm::mat4 CameraToWorldMatrix() const;
    // Camera space to clip space, depth from -1 at the near plane to 1 at the far plane.
    glm::mat4 ProjectionMatrix() const;

    // A point behind a perspective camera comes out mirrored through the centre, with a negative z.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    // A number that changes whenever the world-to-screen projection may have (a placement anywhere, a projection
    // setting, the pixel rectangle), for callers that keep points they projected.
    uint64_t ProjectionStamp() const { return CurrentProjection().stamp; }
    // WorldToScreenPoint of each point of world into out (the same length), the matrices worked out once.
    void WorldToScreenPoints(std::span<const glm::vec3> world, std::span<glm::vec3> out) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    // From the near plane through the screen point, away from the camera.
    Ray ScreenPointToRay(const glm::vec3& screen) const;
    Ray ViewportPointToRay(const glm::vec3& viewport) const;

    bool Steps() const override { return false; }
    // An enabled camera on an active object is one of the engine's cameras.
    void OnEnable() override;
    void OnDisable() override;

    // The enabled cameras in ascending depth (cameras of equal depth in the order they were enabled).
    static std::vector<Camera*> AllCameras(Engine& engine);
    // The lowest-depth enabled camera on an object named "Main Camera", else the lowest-depth enabled camera;
    // null when none is enabled.
    static Camera* Main(Engine& engine);

private:
    friend void RegisterRenderComponents(ComponentRegistry& registry);

    // Everything the world-to-screen projection depends on: while it all stays the same, the matrices worked out
    // last still hold. Any placement change anywhere (the engine's placement generation) counts, as the camera's
    // own world placement derives from its parents.
    struct ProjectionKey {
        uint64_t placement = 0; // 0: nothing cached yet
        bool orthographic = false;
        float fieldOfView = 0, orthographicSize = 0, nearClipPlane = 0, farClipPlane = 0;
        Rect pixels;
        friend bool operator==(const ProjectionKey&, const ProjectionKey&) = default;
    };
    struct Projection {
        ProjectionKey key;
        uint64_t stamp = 0; // counts the times the matrices were worked out
        glm::mat4 worldToCamera{1.0f};
        glm::mat4 projection{1.0f};
    };
    // The current matrices, worked out again only when the key has changed.
    const Projection& CurrentProjection() const;
    glm::mat4 ProjectionMatrixFor(float aspect) const;
    static glm::vec3 ToViewport(const Projection& p, const glm::vec3& world);
    static glm::vec3 ViewportToPixels(const Rect& pixels, const glm::vec3& viewport);

    mutable Projection projectionCache_;
    bool orthographic_ = false;
    float fieldOfView_ = 60.0f;
    float orthographicSize_ = 5.0f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
    float depth_ = 0.0f;
    int cullingMask_ = -1;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor_{0.19f, 0.30f, 0.47f, 0.0f};
    Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
    Ref<RenderTexture> targetTexture_;
};

} // namespace lumbera
