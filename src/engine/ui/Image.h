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
    // Where the fill starts: for horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial 90 a corner
    // (0 bottom-left, then top-left, top-right, bottom-right); radial 180 and 360 an edge (0 bottom, then left,
    // top, right). Clockwise fills sweep clockwise from there.
    int FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin < 0 ? 0 : (origin > 3 ? 3 : origin); }
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on) { fillClockwise_ = on; }
    // The enums as the whole numbers templates and scripts store; a number out of range keeps the value.
    int ImageTypeValue() const { return int(type_); }
    void SetImageTypeValue(int v) {
        if (v >= 0 && v <= int(ImageType::Filled)) type_ = ImageType(v);
    }
    int FillMethodValue() const { return int(fillMethod_); }
    void SetFillMethodValue(int v) {
        if (v >= 0 && v <= int(FillMethod::Radial360)) fillMethod_ = FillMethod(v);
    }
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float v) { fillAmount_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }

    // Sizes the rectangle to the sprite's own size in pixels; nothing without a sprite.
    void SetNativeSize();
    // Where the sprite shows inside rect: all of it, or with preserve aspect the largest part of the sprite's
    // proportions centred in it.
    Rect DrawRect(const Rect& rect) const;

private:
    friend void RegisterUiComponents(ComponentRegistry& registry);
    Ref<Sprite> sprite_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1.0f;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
};

} // namespace lumbera
