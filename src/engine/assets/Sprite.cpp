/*
 * Stores a sprite's parts and offers two fit tests. The constructor runs neither of them, so
 * whoever creates a sprite has to check first.
 */
#include "engine/assets/Sprite.h"

namespace lumbera {

Sprite::Sprite(Engine& engine, std::string name, Ref<Texture> texture, Rect rect, glm::vec2 pivot, glm::vec4 border)
    : Asset(engine, std::move(name)), texture_(texture), rect_(rect), pivot_(pivot), border_(border) {}

bool Sprite::RectFits(const Rect& rect, int textureWidth, int textureHeight) {
    // Touching the edge is allowed: x 96 with width 32 fits a texture 128 wide, since 96 + 32 is
    // 128.
    return rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
           rect.x + rect.width <= float(textureWidth) && rect.y + rect.height <= float(textureHeight);
}

bool Sprite::BorderFits(const glm::vec4& border, const Rect& rect) {
    // Written so that NaN fails every comparison.
    return border.x >= 0 && border.y >= 0 && border.z >= 0 && border.w >= 0 && border.x + border.z <= rect.width &&
           border.y + border.w <= rect.height;
}

} // namespace lumbera
