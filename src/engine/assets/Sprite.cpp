#include "engine/assets/Sprite.h"

namespace lumbera {

Sprite::Sprite(Engine& engine, std::string name, Ref<Texture> texture, Rect rect, glm::vec2 pivot)
    : Asset(engine, std::move(name)), texture_(texture), rect_(rect), pivot_(pivot) {}

bool Sprite::RectFits(const Rect& rect, int textureWidth, int textureHeight) {
    return rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
           rect.x + rect.width <= float(textureWidth) && rect.y + rect.height <= float(textureHeight);
}

} // namespace lumbera
