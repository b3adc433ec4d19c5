/*
 * Steps through a list of sprites on a timer: Start notes the time and finds the image, and Update
 * moves the index on once the interval has passed.
 */
#include "ui/ImageAnim.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Image.h"

namespace lumbera {

void ImageAnim::Start() {
    mTiming = float(GetEngine().GetTime().time);
    _image = GetSceneObject().GetComponent<Image>();
}

void ImageAnim::Update() {
    const auto now = float(GetEngine().GetTime().time);
    if (now - mTiming < interval) return;
    // Counting again from now, not from the moment the change was due, means a long frame advances
    // one sprite and leaves no backlog.
    mTiming = now;
    if (sprites.empty()) return;
    index += 1;
    // The list may have shrunk since the last frame.
    if (index >= int32_t(sprites.size()) || index < 0) index = 0;
    if (Image* image = _image.Get()) image->SetSprite(sprites[size_t(index)].Get());
}

void ImageAnim::Register(ComponentRegistry& registry) {
    using A = ImageAnim;
    registry.Register<A>(Fields<A>().ReferenceList<&A::sprites>("sprites").Field<&A::interval>("interval"));
}

} // namespace lumbera
