#pragma once

#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"

#include <glm/vec4.hpp>

namespace lumbera {

class ComponentRegistry;

// A whole texture (or the part the UV rectangle picks) on the canvas.
class RawImage : public Graphic {
    LUMBERA_TYPE(RawImage, Graphic)
public:
    using Graphic::Graphic;

    Texture* GetTexture() const { return texture_.Get(); }
    void SetTexture(Texture* t) { texture_ = t; }
    Rect UvRect() const { return uvRect_; }
    void SetUvRect(const Rect& r) { uvRect_ = r; }
    // The UV rectangle as (x, y, width, height), as templates and scripts store it.
    glm::vec4 UvRectValue() const { return {uvRect_.x, uvRect_.y, uvRect_.width, uvRect_.height}; }
    void SetUvRectValue(const glm::vec4& v) { uvRect_ = {v.x, v.y, v.z, v.w}; }

private:
    friend void RegisterUiComponents(ComponentRegistry& registry);
    Ref<Texture> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

} // namespace lumbera
