#pragma once

#include "engine/scene/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace lumbera {

// Base of what a canvas draws (image, raw image, text): a tint colour, and whether it takes pointer hits.
// What a graphic shows is plain data its subclasses hold; the drawing reads it.
class Graphic : public Component {
    LUMBERA_TYPE(Graphic, Component)
public:
    using Component::Component;

    glm::vec4 Color() const { return color_; }
    void SetColor(const glm::vec4& c) { color_ = c; }
    // The tint a selectable's transition gives; the graphic draws in DrawColor(), so its own colour is kept.
    glm::vec4 StateTint() const { return stateTint_; }
    void SetStateTint(const glm::vec4& t) { stateTint_ = t; }
    glm::vec4 DrawColor() const { return color_ * stateTint_; }
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    // Whether a point in the rectangle's local coordinates (relative to its pivot) hits this graphic; the
    // rectangle test is done by the caller.
    virtual bool HitsLocalPoint(const glm::vec2& /*local*/) const { return true; }

    // A graphic always sits on a UI rectangle: one added to an object with a plain transform gives it one
    // (keeping its placement).
    void Awake() override;

private:
    glm::vec4 color_{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 stateTint_{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget_ = true;
};

} // namespace lumbera
