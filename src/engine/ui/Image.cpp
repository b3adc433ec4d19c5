/*
 * Fits an image to its sprite, either by resizing its rectangle or by shrinking the area it draws
 * in.
 */
#include "engine/ui/Image.h"

#include "engine/scene/SceneObject.h"

namespace lumbera {

void Image::SetNativeSize() {
    const Sprite* s = GetSprite();
    if (!s) return;
    if (auto* rect = Cast<RectTransform>(&GetTransform())) rect->SetSizeDelta(s->GetRect().Size());
}

Rect Image::DrawRect(const Rect& rect) const {
    const Sprite* s = GetSprite();
    if (!preserveAspect_ || !s || s->GetRect().width <= 0 || s->GetRect().height <= 0 || rect.height <= 0) return rect;
    const float spriteAspect = s->GetRect().width / s->GetRect().height;
    Rect out = rect;
    // The rectangle is wider than the sprite's shape, so the height decides: 200 by 100 with a
    // square sprite draws 100 wide, moved 50 to the right.
    if (rect.width / rect.height > spriteAspect) {
        out.width = rect.height * spriteAspect;
        out.x += (rect.width - out.width) * 0.5f;
    } else {
        out.height = rect.width / spriteAspect;
        out.y += (rect.height - out.height) * 0.5f;
    }
    return out;
}

} // namespace lumbera
