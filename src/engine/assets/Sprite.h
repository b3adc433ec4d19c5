#pragma once

#include "engine/assets/Texture.h"
#include "engine/scene/Asset.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace lumbera {

// A rectangle of a texture. rect is in texture pixels with x, y its lower-left corner measured from the
// texture's lower-left corner (y up, as the UI places things); pivot is a fraction of the rectangle. The
// border (left, bottom, right, top, in pixels inside the rectangle) marks the edges a sliced image keeps at
// their size.
class Sprite : public Asset {
    LUMBERA_TYPE(Sprite, Asset)
public:
    Sprite(Engine& engine, std::string name, Ref<Texture> texture, Rect rect, glm::vec2 pivot = {0.5f, 0.5f},
           glm::vec4 border = {0, 0, 0, 0});

    // Absent once the texture was destroyed.
    Texture* GetTexture() const { return texture_.Get(); }
    const Ref<Texture>& TextureRef() const { return texture_; }
    const Rect& GetRect() const { return rect_; }
    glm::vec2 Pivot() const { return pivot_; }
    // The pivot in pixels from the rectangle's lower-left corner.
    glm::vec2 PivotPixels() const { return pivot_ * rect_.Size(); }
    glm::vec4 Border() const { return border_; }
    bool HasBorder() const { return border_ != glm::vec4(0.0f); }

    // Whether rect lies inside a texture of that size (and is not empty).
    static bool RectFits(const Rect& rect, int textureWidth, int textureHeight);
    // Whether the border's sides are 0 or more and the opposite ones together fit the rectangle's size.
    static bool BorderFits(const glm::vec4& border, const Rect& rect);

private:
    Ref<Texture> texture_;
    Rect rect_;
    glm::vec2 pivot_;
    glm::vec4 border_;
};

} // namespace lumbera
