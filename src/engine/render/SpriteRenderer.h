#pragma once

#include "engine/assets/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <glm/vec4.hpp>

#include <vector>

namespace lumbera {

class ComponentRegistry;

// Shows a sprite in the scene: its rectangle in world units (kPixelsPerUnit texture pixels to a unit) around
// the sprite's pivot, placed by the object's transform and drawn by every camera that sees the object's layer.
// Among overlapping sprites the higher sorting layer, then the higher sorting order, then the nearer one shows.
class SpriteRenderer : public Component {
    LUMBERA_TYPE(SpriteRenderer, Component)
public:
    static constexpr float kPixelsPerUnit = 100.0f;

    using Component::Component;

    Sprite* GetSprite() const { return sprite_.Get(); }
    void SetSprite(Sprite* s) { sprite_ = s; }
    // Tints the sprite (straight alpha).
    glm::vec4 Color() const { return color_; }
    void SetColor(const glm::vec4& c) { color_ = c; }
    // Mirror the image within its rectangle.
    bool FlipX() const { return flipX_; }
    void SetFlipX(bool on) { flipX_ = on; }
    bool FlipY() const { return flipY_; }
    void SetFlipY(bool on) { flipY_ = on; }
    int SortingLayer() const { return sortingLayer_; }
    void SetSortingLayer(int layer) { sortingLayer_ = layer; }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    bool Steps() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;

    // The enabled renderers on active objects, in the order they were enabled.
    static std::vector<SpriteRenderer*> AllEnabled(Engine& engine);

private:
    friend void RegisterRenderComponents(ComponentRegistry& registry);
    Ref<Sprite> sprite_;
    glm::vec4 color_{1.0f};
    bool flipX_ = false;
    bool flipY_ = false;
    int sortingLayer_ = 0;
    int sortingOrder_ = 0;
};

} // namespace lumbera
