#pragma once

#include "core/GameTimerTask.h"
#include "engine/assets/MaterialProperties.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenId.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace lumbera {

class Camera;

// A creature's hit outline and tints.
//
// Outline: OnCreateBorder adds four child points ("forward", "bottom", "back", "top") forming a rhombus in the
// creature's local x-y plane. The camera queries project those points to the camera's screen (pixels, z the
// depth) into the scratch list Border and test there; the list forms test a vertex list the caller passes. The
// list forms that close the list (PolygonIsContainLine, getPolygonReflection) append a copy of its vertex 0 to it.
//
// Tints go through the renderers' property blocks ("_Tex_Color", and "_Bing_power" for the freeze): a hit tints
// pale red, half a second after the last hit a 0.5 s tween fades back to white; while frozen the creature stays
// white and hits do nothing.
class EntityFlash : public Component {
    LUMBERA_TYPE(EntityFlash, Component)
public:
    explicit EntityFlash(SceneObject& owner);

    static constexpr const char* kTintName = Material::kTint;
    static constexpr const char* kFreezeName = Material::kFreeze;
    static constexpr glm::vec4 kHitColor{1.0f, 0.58f, 0.58f, 1.0f};
    static constexpr double kHoldSeconds = 0.5;
    static constexpr double kFadeSeconds = 0.5;

    bool FlashFreeze = false;
    glm::vec4 flashColor{1.0f};
    glm::vec4 endColor{1.0f};
    // The renderers of the object and its descendants that were active at creation; none before.
    std::optional<std::vector<Ref<Renderer>>> skinnedMesh;
    TweenId eTween;
    MaterialPropertyBlock propertyBlock;
    int32_t index = 0; // pending fade-back timer, 0: none
    Ref<GameTimerTask> TimerTask;
    std::vector<Ref<Transform>> BorderTransform;
    std::vector<glm::vec3> Border;

    // Appends the four outline points: forward (height, 0, 0), bottom (0, -radius, 0), back (-height, 0, 0),
    // top (0, radius, 0), local to this object.
    void OnCreateBorder(float height, float radius);
    // Some outline point lies within 0.05..0.95 of the camera's viewport in x and y.
    bool CalculateFishingArea(const Camera& camera) const;

    bool PolygonIsContainPoint(const SceneObject& object, const Camera& camera);
    bool PolygonIsContainPoint(const glm::vec3& world, const Camera& camera);
    static bool PolygonIsContainPoint(const glm::vec3& point, const std::vector<glm::vec3>& vertexList);
    bool PolygonIsContainScenePoint(const glm::vec3& screen, const Camera& camera);
    bool PolygonIsContainScenePoint(float x, float y, const Camera& camera);
    // The projected segment properly crosses an edge of the projected outline (an empty outline is refused with
    // std::out_of_range).
    bool PolygonIsContainLine(const glm::vec3& a, const glm::vec3& b, const Camera& camera);
    static bool PolygonIsContainLine(const glm::vec3& start, const glm::vec3& end, std::vector<glm::vec3>& vertexList);
    // The screen-space direction the projected segment is reflected into by the first outline edge it crosses,
    // or zero. circleRadius has no effect.
    glm::vec3 CalculateReflection(const glm::vec3& a, const glm::vec3& b, float circleRadius, const Camera& camera);
    static glm::vec3 getPolygonReflection(const glm::vec3& start, const glm::vec3& end, float circleRadius,
                                          std::vector<glm::vec3>& vertexList);
    static bool LineIntersectsSegment(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                                      const glm::vec3& p4);

    void OnFlashRedColor();
    void OnFlashFreeze(bool isFreeze);
    // The tint of every renderer still alive.
    void SetFlashColor(const glm::vec4& color);
    // Starts the fade from flashColor to white.
    void SetFlashBakColor();

    void Awake() override;
    bool Steps() const override { return false; }

private:
    // Projects the outline points to the camera's screen into Border (reusing the last projection while nothing
    // it depends on changed), and the extra world points in place. The lists keep their room, so a query
    // allocates nothing once warm.
    void ProjectBorder(const Camera& camera, std::span<glm::vec3> extra = {});
    void SetFreezePower(float power);
    // Reads each live renderer's block into propertyBlock, changes it and writes it back.
    void WriteBlocks(const std::function<void(MaterialProperties&)>& change);
    // Refuses (std::out_of_range) a query that needs vertex 0 of an empty outline.
    void RequireOutline(const char* operation) const;
    GameTimerTask* Timers();

    // The outline as last projected, which holds while the camera, its projection and every placement stay.
    struct OutlineKey {
        ObjectId camera;
        uint64_t projection = 0;
        uint64_t placement = 0;
        friend bool operator==(const OutlineKey&, const OutlineKey&) = default;
    };
    OutlineKey outlineKey_;
    std::vector<const Transform*> outlinePoints_; // the live outline points it was projected from
    std::vector<glm::vec3> outlineScreen_;
    // Scratch, kept for its room.
    std::vector<const Transform*> livePoints_;
    std::vector<glm::vec3> outlineWorld_;
};

} // namespace lumbera
