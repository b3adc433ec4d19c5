#include "engine/ui/Image.h"

#include "engine/scene/SceneObject.h"

namespace lumbera {

void Image::SetNativeSize() {
    const Sprite* s = GetSprite();
    if (!s) return;
    if (auto* rect = Cast<RectTransform>(&GetTransform())) rect->SetSizeDelta(s->GetRect().Size());
}

} // namespace lumbera
