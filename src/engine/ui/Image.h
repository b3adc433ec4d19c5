#pragma once

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace lumbera {

class ComponentRegistry;

// A sprite on the canvas, tinted with the graphic's colour: simple, sliced by the sprite's borders, tiled, or
// filled up to a fraction.
class Image : public Graphic {
    LUMBERA_TYPE(Image, Graphic)
public:
    enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    using Graphic::Graphic;

    Sprite* GetSprite() const { return sprite_.Get(); }
    void SetSprite(Sprite* s) { sprite_ = s; }
    ImageType GetImageType() const { return type_; }
    void SetImageType(ImageType t) { type_ = t; }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float v) { fillAmount_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }

    // Sizes the rectangle to the sprite's own size in pixels; nothing without a sprite.
    void SetNativeSize();

private:
    friend void RegisterUiComponents(ComponentRegistry& registry);
    Ref<Sprite> sprite_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1.0f;
    bool preserveAspect_ = false;
};

} // namespace lumbera
