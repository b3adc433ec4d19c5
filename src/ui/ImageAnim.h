#pragma once

#include "engine/assets/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <vector>

namespace lumbera {

class ComponentRegistry;
class Image;

// A flip-book on the image of its object: every `interval` seconds of game time the next sprite shows, at most
// one change per frame, looping while the component is active. The first change after the start shows the
// second sprite (the only one when there is one); an empty list shows nothing.
class ImageAnim : public Component {
    LUMBERA_TYPE(ImageAnim, Component)
public:
    using Component::Component;
    void Start() override;
    void Update() override;

    std::vector<Ref<Sprite>> sprites;
    float interval = 0.1f;

    Ref<Image> _image;
    float mTiming = 0;
    int32_t index = 0;

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
