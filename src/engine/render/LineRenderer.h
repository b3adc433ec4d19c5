#pragma once

#include "engine/render/Renderer.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace lumbera {

class ComponentRegistry;

// Draws a polyline through its positions as a strip that faces the camera, its width and colour running
// from the start values at the first position to the end values at the last, tinted and textured by its
// first material like a mesh renderer. Positions are in world space, or in the object's space when
// useWorldSpace is off.
class LineRenderer : public Renderer {
    LUMBERA_TYPE(LineRenderer, Renderer)
public:
    using Renderer::Renderer;

    int PositionCount() const { return int(positions_.size()); }
    // New positions are (0, 0, 0); a negative count is taken as 0.
    void SetPositionCount(int count);
    // An index outside 0..positionCount-1 is logged and changes nothing (reads give (0, 0, 0)).
    void SetPosition(int index, const glm::vec3& p);
    glm::vec3 GetPosition(int index) const;
    // Replaces every position (and the count).
    void SetPositions(std::vector<glm::vec3> positions) { positions_ = std::move(positions); }
    const std::vector<glm::vec3>& Positions() const { return positions_; }

    float StartWidth() const { return startWidth_; }
    void SetStartWidth(float w) { startWidth_ = w; }
    float EndWidth() const { return endWidth_; }
    void SetEndWidth(float w) { endWidth_ = w; }
    glm::vec4 StartColor() const { return startColor_; }
    void SetStartColor(const glm::vec4& c) { startColor_ = c; }
    glm::vec4 EndColor() const { return endColor_; }
    void SetEndColor(const glm::vec4& c) { endColor_ = c; }
    bool UseWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool on) { useWorldSpace_ = on; }

    void OnEnable() override;
    void OnDisable() override;

    // The enabled line renderers on active objects, in the order they were enabled.
    static std::vector<LineRenderer*> AllEnabled(Engine& engine);

private:
    friend void RegisterRenderComponents(ComponentRegistry& registry);
    bool IndexOk(int index, const char* what) const;

    std::vector<glm::vec3> positions_;
    float startWidth_ = 1.0f;
    float endWidth_ = 1.0f;
    glm::vec4 startColor_{1.0f};
    glm::vec4 endColor_{1.0f};
    bool useWorldSpace_ = true;
};

} // namespace lumbera
