#include "ui/UIBackGroundSet.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "ui/ScreenRatioInfo.h"

namespace lumbera {

namespace {

// Width / height of the sprite's texture (its own rectangle when it has none); none when a side is empty.
std::optional<float> PictureRatio(const Sprite& sprite) {
    const Texture* texture = sprite.GetTexture();
    const float w = texture ? float(texture->Width()) : sprite.GetRect().width;
    const float h = texture ? float(texture->Height()) : sprite.GetRect().height;
    if (!(w > 0 && h > 0)) return std::nullopt;
    return w / h;
}

} // namespace

void UIBackGroundSet::Awake() {
    const Image* image = GetSceneObject().GetComponent<Image>();
    if (!image) {
        GetEngine().Destroy(this);
        return;
    }
    auto* rect = Cast<RectTransform>(&GetTransform());
    if (!rect) return; // an image always sits on a UI rectangle
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetAnchoredPosition({0, 0});
    const ScreenRatioInfo& info = ScreenRatioInfo::Of(GetEngine());
    glm::vec2 size{info.CanvasRealWidth, info.CanvasRealHeight};
    const Sprite* sprite = image->GetSprite();
    if (!JustFullScreen && sprite) {
        std::optional<float> r = UseRatio;
        if (UseImageRatio) {
            r = PictureRatio(*sprite);
            if (r) UseRatio = *r;
        }
        // A ratio that is not a positive number keeps the canvas size rather than an endless or empty one.
        if (r && *r > 0) {
            if (*r < info.ScreenRatio)
                size = {info.CanvasRealWidth, info.CanvasRealWidth / *r};
            else
                size = {info.CanvasRealHeight * *r, info.CanvasRealHeight};
        }
    }
    rect->SetSizeDelta(size);
}

void UIBackGroundSet::Register(ComponentRegistry& registry) {
    using B = UIBackGroundSet;
    registry.Register<B>(Fields<B>()
                             .Field<&B::JustFullScreen>("JustFullScreen")
                             .Field<&B::UseImageRatio>("UseImageRatio")
                             .Field<&B::UseRatio>("UseRatio"));
}

} // namespace lumbera
